'use strict';
// The Options panel as quendrel-cli arguments: the one place the page turns
// its controls into a command line, for the conversion it runs and for the
// command it shows (so the two cannot differ).

// The options as the form holds them, read from the controls by their ids.
function readOptions(form) {
  const text = id => form.querySelector('#' + id).value.trim();
  return {
    sample: text('option-sample'),
    channels: text('option-channels'),
    rate: text('option-rate'),
    blockAlign: text('option-block-align'),
    name: text('option-name'),
    attribute: form.querySelector('#option-attribute').value,
    align: text('option-align'),
    table: text('option-table'),
    dither: form.querySelector('#option-dither').checked,
    literal: form.querySelector('#option-literal').checked,
    wholeFile: form.querySelector('#option-whole-file').checked,
  };
}

// The conversion options alone (what the Compare table varies): --sample,
// --rate, --channels, --block-align, --no-dither.
function conversionArgs(options, sample) {
  const args = [];
  if (sample !== 'keep') {
    args.push('--sample', sample);
  }
  if (options.rate !== '') {
    args.push('--rate', options.rate);
  }
  if (options.channels !== 'keep') {
    args.push('--channels', options.channels);
  }
  if (options.blockAlign !== '') {
    args.push('--block-align', options.blockAlign);
  }
  if (!options.dither) {
    args.push('--no-dither');
  }
  return args;
}

// The header's own options, after the conversion's.
function headerArgs(options, fileCount) {
  const args = [];
  if (options.name !== '' && fileCount === 1) {
    args.push('-n', options.name);
  }
  if (options.attribute.trim() !== '') {
    args.push('--attribute', options.attribute);
  }
  if (options.align !== '') {
    args.push('--align', options.align);
  }
  if (options.literal) {
    args.push('--literal');
  }
  if (options.wholeFile) {
    args.push('--whole-file');
  }
  return args;
}

// The header's file name: FILE.h as the CLI writes it beside FILE, or
// TABLE.h for a table (the -o the page gives it).
function headerFileName(options, files) {
  return options.table !== '' ? options.table + '.h' : files[0] + '.h';
}

// The arguments that write the header of `files` (one, or with a Table name
// several, into one header with its table).
function firmwareArgs(options, files) {
  const args = ['--firmware', ...conversionArgs(options, options.sample), ...headerArgs(options, files.length)];
  if (options.table !== '') {
    args.push('-o', headerFileName(options, files), '--table', options.table);
  }
  return [...args, '--', ...files];
}

// The argument as a POSIX shell reads it back: plain when it is plain.
function shellQuote(arg) {
  return /^[A-Za-z0-9_@%+=:,.\/-]+$/.test(arg) ? arg : "'" + arg.replace(/'/g, "'\\''") + "'";
}

// The command line as a person types it: `--` only where a file name
// starts with '-'.
function commandLine(args) {
  const shown = [...args];
  const end = shown.indexOf('--');
  if (end >= 0 && !shown.slice(end + 1).some(file => file.startsWith('-'))) {
    shown.splice(end, 1);
  }
  return ['quendrel-cli', ...shown].map(shellQuote).join(' ');
}
