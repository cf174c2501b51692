// Drives the page in Debian's Chromium, headless, as a person would: controls
// found by their accessible names. One browser for the run, one page load a
// group of steps. Reads a plan (JSON) and writes what it saw (JSON); the
// Python test compares.
//
//   node drive_page.mjs PLAN.json RESULT.json   (NODE_PATH: playwright-core's node_modules)
import {createRequire} from 'module';
import {readFileSync, writeFileSync} from 'fs';
import {join} from 'path';

const require = createRequire(join(process.env.PLAYWRIGHT_MODULES, 'noop.js'));
const {chromium} = require('playwright-core');
const [planPath, resultPath] = process.argv.slice(2);
const plan = JSON.parse(readFileSync(planPath, 'utf8'));

const CHROMIUM_FLAGS = ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
                        '--disable-background-networking', '--disable-component-update', '--disable-sync'];
const SELECTS = new Set(['Sound', 'Sample', 'Channels']);
const CHECKBOXES = new Set(['Dither', 'Literal', 'Whole file']);

async function setOptions(page, options) {
  for (const [label, value] of Object.entries(options)) {
    const control = page.getByLabel(label, {exact: true});
    if (SELECTS.has(label)) {
      await control.selectOption(value);
    } else if (CHECKBOXES.has(label)) {
      await control.setChecked(value);
    } else if (await control.inputValue() !== value) {
      // (Name is disabled with a table of several files: left alone when it already says so.)
      await control.fill(value);
    }
  }
}

// Every file of the list shows its facts or its alert.
async function waitForFiles(page, count) {
  await page.waitForFunction(n => {
    const items = [...document.querySelectorAll('#file-list li')];
    return items.length === n && items.every(item => item.querySelector('.facts, [role=alert]'));
  }, count, {timeout: 120000});
}

// How much of a canvas is drawn: the share of its pixels that differ from its
// top-left corner (the background).
async function drawnShare(page, name) {
  const canvas = page.getByRole('img', {name});
  return canvas.evaluate(element => {
    const {width, height} = element;
    const pixels = element.getContext('2d').getImageData(0, 0, width, height).data;
    let drawn = 0;
    for (let i = 0; i < pixels.length; i += 4) {
      if (pixels[i + 3] !== 0) {
        drawn++;
      }
    }
    return drawn / (width * height);
  });
}

async function runStep(page, step) {
  const seen = {};
  if (step.open) {
    const before = await page.locator('#file-list li').count();
    await page.getByLabel('Sound files').setInputFiles(step.open);
    await waitForFiles(page, before + step.open.length);
  }
  if (step.options) {
    await setOptions(page, step.options);
  }
  // The page's previews for the options as they are now.
  await page.evaluate(() => settle());
  seen.command = await page.locator('#command').textContent();
  seen.alerts = (await page.getByRole('alert').allTextContents()).filter(text => text !== '');
  seen.avrMessage = await page.locator('#avr-message').textContent();
  seen.playAvrEnabled = await page.getByRole('button', {name: 'Play AVR preview'}).isEnabled();
  seen.downloads = {};
  for (const [button, path] of step.downloads || []) {
    const [download] = await Promise.all([page.waitForEvent('download', {timeout: 120000}),
                                          page.getByRole('button', {name: button, exact: true}).click()]);
    await download.saveAs(path);
    seen.downloads[button] = download.suggestedFilename();
    // Where the last run's progress bar ended (hidden once it is done).
    seen.progress = await page.getByRole('progressbar', {includeHidden: true}).evaluate(bar => bar.value);
  }
  if (step.compare) {
    await page.getByRole('button', {name: 'Compare formats'}).click();
    await page.waitForFunction(count => document.querySelectorAll('#compare-rows tr').length === count &&
                                        document.getElementById('progress-box').hidden,
                               step.compare, {timeout: 300000});
    seen.compare = await page.locator('#compare-rows tr').evaluateAll(
        rows => rows.map(row => [...row.cells].map(cell => cell.textContent)));
  }
  if (step.screenshot || step.canvases) {
    seen.canvases = {};
    for (const name of ['Waveform of the original', 'Waveform of what the chip plays']) {
      seen.canvases[name] = await drawnShare(page, name);
    }
  }
  if (step.screenshot) {
    await page.screenshot({path: step.screenshot, fullPage: step.fullPage || false});
  }
  if (step.gone) {
    // Which of these files the engine still holds in its memory (MEMFS).
    seen.kept = await page.evaluate(async names => (await engine.read(names)).flatMap(
        (bytes, at) => bytes ? [names[at]] : []), step.gone);
  }
  return seen;
}

// playwright-core gives each launch a fresh --user-data-dir of its own (and
// removes it after).
const browser = await chromium.launch({executablePath: plan.chromium, args: CHROMIUM_FLAGS, headless: true});
const results = {requests: [], groups: []};
try {
  for (const group of plan.groups) {
    const context = await browser.newContext({acceptDownloads: true, viewport: {width: 1100, height: 1500}});
    // Nothing but the page's own file may be asked for.
    await context.route('**/*', route => {
      if (route.request().url() === plan.page) {
        return route.continue();
      }
      results.requests.push(route.request().url());
      return route.abort();
    });
    const page = await context.newPage();
    const errors = [];
    page.on('pageerror', error => errors.push(error.message));
    await page.goto(plan.page);
    await page.getByText(/^Ready: open a sound\.$/).waitFor({timeout: 120000});
    const steps = [];
    for (const step of group.steps) {
      steps.push(await runStep(page, step));
    }
    results.groups.push({name: group.name, steps, errors});
    await context.close();
  }
} finally {
  await browser.close();
}
writeFileSync(resultPath, JSON.stringify(results, null, 1));
