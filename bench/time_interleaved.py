#!/usr/bin/env python3
"""time_interleaved.py RUNS JSON NAME|OUTPUT=COMMAND...

Times shell commands taking turns, one run of each per round, the order
turned by one each round, so that whatever the machine does meanwhile (the
writing back of earlier outputs, other work) falls on all of them alike.
OUTPUT, the file the command writes, is removed before each run of it.
Writes the median of each to JSON, as {"NAME": seconds}.
"""

import json
import os
import statistics
import subprocess
import sys
import time

runs, result = int(sys.argv[1]), sys.argv[2]
commands = []
for argument in sys.argv[3:]:
    label, command = argument.split("=", 1)
    name, output = label.split("|", 1)
    commands.append((name, output, command))

times = {name: [] for name, _, _ in commands}
for round_number in range(runs + 1):  # the first round warms up and is not counted
    turn = round_number % len(commands)
    for name, output, command in commands[turn:] + commands[:turn]:
        if os.path.exists(output):
            os.remove(output)
        start = time.perf_counter()
        subprocess.run(command, shell=True, check=True, stdout=subprocess.DEVNULL)
        if round_number:
            times[name].append(time.perf_counter() - start)
with open(result, "w") as f:
    json.dump({name: statistics.median(values) for name, values in times.items()}, f)
