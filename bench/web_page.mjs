// bench/web-page's driver: loads the page three times (the median load time),
// then writes one sound's header in each format, three times each (medians).
import {createRequire} from 'module';
import {join} from 'path';

const require = createRequire(join(process.env.PLAYWRIGHT_MODULES, 'noop.js'));
const {chromium} = require('playwright-core');
const [page, sound] = process.argv.slice(2);
const FORMATS = ['keep', 'u8', 's16', 'ulaw', 'alaw', 'ima-adpcm', 'qoa'];
const RUNS = 3;

const median = values => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const browser = await chromium.launch({executablePath: '/usr/bin/chromium', headless: true,
  args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
         '--disable-background-networking', '--disable-component-update', '--disable-sync']});
try {
  const loads = [];
  let tab;
  for (let run = 0; run < RUNS; run++) {
    tab = await browser.newPage({acceptDownloads: true});
    tab.on('pageerror', error => console.error('page error: ' + error.message));
    const start = performance.now();
    await tab.goto('file://' + page);
    await tab.getByText(/^Ready: open a sound\.$/).waitFor({timeout: 120000});
    loads.push(performance.now() - start);
    if (run < RUNS - 1) {
      await tab.close();
    }
  }
  console.log('load until the engine is ready: ' + median(loads).toFixed(0) + ' ms (median of ' + RUNS + ')');
  await tab.getByLabel('Sound files').setInputFiles([sound]);
  await tab.getByRole('button', {name: 'Download header'}).waitFor();
  await tab.waitForFunction(() => !document.getElementById('download-header').disabled, null, {timeout: 300000});
  for (const format of FORMATS) {
    await tab.getByLabel('Sample', {exact: true}).selectOption(format);
    const times = [];
    for (let run = 0; run < RUNS; run++) {
      const start = performance.now();
      const [download] = await Promise.all([tab.waitForEvent('download', {timeout: 20000}),
                                            tab.getByRole('button', {name: 'Download header'}).click()]);
      await download.path();
      times.push(performance.now() - start);
    }
    console.log('10 s, 44.1 kHz stereo, --sample ' + format + ': ' + median(times).toFixed(0) + ' ms');
  }
} finally {
  await browser.close();
}
