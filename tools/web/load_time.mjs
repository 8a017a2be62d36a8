// How fast the web page's engine answers, and how much the page weighs: loads the page in
// headless Chromium RUNS times (a new browser profile each time, nothing cached), starts a game
// as Black, and prints the time from the start of the navigation to the engine's first line
// ("id name ...") and to its first move, and the bytes the page fetched.
//
//   node tools/web/load_time.mjs [RUNS]        (from the repository's folder, after npm ci in
//                                               web/ and the WebAssembly build)
import { execFileSync } from 'node:child_process';
import { createRequire } from 'node:module';
import { gzipSync } from 'node:zlib';
import { readFileSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

import { serve } from '../../tests/web/static_server.mjs';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '..', '..');
const webDir = join(root, 'web');
const runs = Number(process.argv[2] ?? 10);
const { chromium } = createRequire(join(webDir, 'package.json'))('playwright-core');
const chromiumPath =
    process.env.OSTREL_CHROMIUM ?? execFileSync('sh', ['-c', 'command -v chromium']).toString().trim();

const server = await serve(webDir);
const firstLine = [];
const firstMove = [];
for (let run = 0; run < runs; ++run) {
    const browser = await chromium.launch({
        executablePath: chromiumPath,
        args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
            '--disable-component-update', '--disable-sync'],
    });
    const page = await browser.newPage();
    await page.goto(server.url);
    await page.click('#new-black');
    await page.waitForFunction(() => window.ostrel.stats.firstBestMove !== null);
    const stats = await page.evaluate(() => window.ostrel.stats);
    firstLine.push(stats.firstLine);
    firstMove.push(stats.firstBestMove);
    await browser.close();
}
await server.close();

const summary = (values) => {
    const sorted = [...values].sort((a, b) => a - b);
    const median = sorted[Math.floor(sorted.length / 2)];
    return `median ${Math.round(median)} ms, min ${Math.round(sorted[0])}, max ${Math.round(sorted.at(-1))}`;
};
console.log(`${runs} loads; from navigation start:`);
console.log(`  engine's first line: ${summary(firstLine)}`);
console.log(`  engine's first move (a game as Black, 4 plies): ${summary(firstMove)}`);
let total = 0;
let zipped = 0;
for (const [path, bytes] of server.bytesSent) {
    total += bytes;
    const file = join(webDir, path === '/' ? 'index.html' : path);
    zipped += gzipSync(readFileSync(file)).length;
}
console.log(`page: ${total} bytes in ${server.bytesSent.size} files (${zipped} gzipped)`);
for (const [path, bytes] of [...server.bytesSent].sort((a, b) => b[1] - a[1])) {
    console.log(`  ${String(bytes).padStart(8)}  ${path}`);
}
