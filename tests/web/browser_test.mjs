// The web page in a real, headless Chromium driven by playwright-core: a whole game played by
// clicking (and dragging) squares, every engine move checked legal and on the board, take
// back, set-up from a FEN with a promotion choice, a game as Black, the board flipped, the
// level sent, and no error in the page's console. Screenshots go to OUT_DIR.
//
//   node browser_test.mjs WEB_DIR OUT_DIR
//
// Chromium is the first of $OSTREL_CHROMIUM, chromium, chromium-browser found; playwright-core
// and chess.js come from WEB_DIR's node_modules (npm ci). Exits 77 (skipped) when Chromium,
// the npm packages or the WebAssembly engine are missing, or 1 with OSTREL_WEB_TESTS_REQUIRED
// set.
import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { join, resolve } from 'node:path';
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';

import { serve } from './static_server.mjs';

const [webDir, outDir] = process.argv.slice(2).map((path) => resolve(path));

// Skipped (77), or failed where the environment asks for these tests to run.
function skip(reason) {
    const required = Boolean(process.env.OSTREL_WEB_TESTS_REQUIRED);
    console.log(`${required ? 'FAILED' : 'SKIPPED'}: ${reason}`);
    process.exit(required ? 1 : 77);
}

function findChromium() {
    for (const name of [process.env.OSTREL_CHROMIUM, 'chromium', 'chromium-browser']) {
        if (!name) {
            continue;
        }
        try {
            return execFileSync('sh', ['-c', 'command -v "$1"', 'sh', name]).toString().trim();
        } catch {
            // Not there: the next name.
        }
    }
    return null;
}

const chromiumPath = findChromium();
if (!chromiumPath) {
    skip('Chromium not found (apt-get install chromium, or set OSTREL_CHROMIUM)');
}
if (!existsSync(join(webDir, 'node_modules', 'playwright-core'))) {
    skip(`the page's npm packages are missing: run npm ci in ${webDir}`);
}
if (!existsSync(join(webDir, 'engine', 'ostrel-web.wasm'))) {
    skip('the WebAssembly engine is missing: build it (cmake/emscripten.cmake)');
}
const requireFromWeb = createRequire(join(webDir, 'package.json'));
const { chromium } = requireFromWeb('playwright-core');
const { Chess } = await import(join(webDir, 'node_modules', 'chess.js', 'dist', 'esm', 'chess.js'));

mkdirSync(outDir, { recursive: true });
let server;
let browser;
let page;
// Every error the page or its worker reports, and every request that failed.
const errors = [];
const measured = {};

// Chromium as the machine's closed network needs it: no background connections. Playwright
// gives every start a new profile folder.
before(async () => {
    server = await serve(webDir);
    browser = await chromium.launch({
        executablePath: chromiumPath,
        args: [
            '--disable-gpu',
            '--disable-quic',
            '--no-first-run',
            '--disable-background-networking',
            '--disable-component-update',
            '--disable-sync',
        ],
    });
    page = await browser.newPage({ viewport: { width: 1100, height: 760 } });
    page.on('console', (message) => {
        if (message.type() === 'error') {
            errors.push(`console: ${message.text()}`);
        }
    });
    page.on('pageerror', (error) => errors.push(`page: ${error.message}`));
    page.on('requestfailed', (request) => errors.push(`request: ${request.url()}`));
    page.on('worker', (worker) => {
        worker.on?.('console', (message) => {
            if (message.type() === 'error') {
                errors.push(`worker console: ${message.text()}`);
            }
        });
    });
});

after(async () => {
    writeFileSync(join(outDir, 'measurements.json'), JSON.stringify(measured, null, 2) + '\n');
    console.log('measured:', JSON.stringify(measured));
    await browser?.close();
    await server?.close();
});

// A fixed sequence of pseudo-random numbers, so that every run plays the same game.
function random(seed) {
    let state = seed >>> 0;
    return () => {
        state = (state * 1664525 + 1013904223) >>> 0;
        return state / 2 ** 32;
    };
}

const FILES = 'abcdefgh';

async function squareCenter(square) {
    const box = await page.locator('cg-board').boundingBox();
    const asWhite = await page.locator('.cg-wrap.orientation-white').count();
    const file = FILES.indexOf(square[0]);
    const rank = Number(square[1]) - 1;
    const column = asWhite ? file : 7 - file;
    const row = asWhite ? 7 - rank : rank;
    return {
        x: box.x + ((column + 0.5) * box.width) / 8,
        y: box.y + ((row + 0.5) * box.height) / 8,
    };
}

async function clickSquare(square) {
    const { x, y } = await squareCenter(square);
    await page.mouse.click(x, y);
}

async function dragPiece(from, to) {
    const start = await squareCenter(from);
    const end = await squareCenter(to);
    await page.mouse.move(start.x, start.y);
    await page.mouse.down();
    await page.mouse.move(end.x, end.y, { steps: 8 });
    await page.mouse.up();
}

// The person's move, by clicks or a drag; a promotion picks its piece in the dialog.
async function makeMove(move, { drag = false } = {}) {
    if (drag) {
        await dragPiece(move.from, move.to);
    } else {
        await clickSquare(move.from);
        await clickSquare(move.to);
    }
    if (move.promotion) {
        await page.locator('#promotion[open]').waitFor();
        await page.click(`#promotion button[value="${move.promotion}"]`);
    }
}

// Waits until the page is not thinking and its move list holds `plies` moves or the game is
// over; returns the move list's SAN as shown.
async function settle(plies) {
    await page.waitForFunction(
        (n) => {
            const shown = document.querySelectorAll('#moves span').length;
            const dots = [...document.querySelectorAll('#moves span')].filter(
                (s) => s.textContent === '…',
            ).length;
            const state = document.body.dataset.state;
            const still = !document.querySelector('cg-board piece.anim, cg-board piece.fading');
            return still && state !== 'thinking' && (shown - dots >= n || state === 'over');
        },
        plies,
        { timeout: 20000 },
    );
    return page.$$eval('#moves span', (spans) =>
        spans.map((s) => s.textContent).filter((t) => t !== '…'),
    );
}

// The pieces chessground shows, square by square, against chess.js's board.
async function boardShown() {
    const pieces = await page.$$eval('cg-board piece', (nodes) =>
        nodes
            .filter((n) => !n.classList.contains('ghost') && !n.classList.contains('fading'))
            .map((n) => [n.cgKey, n.cgPiece ?? n.className]),
    );
    return Object.fromEntries(pieces.sort());
}

function boardOf(chess) {
    const names = { p: 'pawn', n: 'knight', b: 'bishop', r: 'rook', q: 'queen', k: 'king' };
    const pieces = [];
    for (const row of chess.board()) {
        for (const cell of row) {
            if (cell) {
                const color = cell.color === 'w' ? 'white' : 'black';
                pieces.push([cell.square, `${color} ${names[cell.type]}`]);
            }
        }
    }
    return Object.fromEntries(pieces.sort());
}

// Applies the engine's reply, the last of `shown`, to `chess`: it must be legal there.
function takeEngineMove(chess, shown) {
    assert.equal(shown.length, chess.history().length + 1, `moves shown: ${shown.join(' ')}`);
    const san = shown[shown.length - 1];
    const move = chess.move(san);
    assert.ok(move, `the engine's ${san} is legal in ${chess.fen()}`);
    return move;
}

async function newGame(button) {
    await page.click(button);
}

test('the page loads and the engine answers', async () => {
    await page.goto(server.url);
    await page.waitForFunction(() => window.ostrel?.engineReady, null, { timeout: 10000 });
    const stats = await page.evaluate(() => window.ostrel.stats);
    measured.firstEngineLineMs = Math.round(stats.firstLine);
    const transcript = await page.evaluate(() => window.ostrel.transcript());
    assert.ok(transcript.includes('< uciok'), transcript.join('\n'));
    assert.ok(transcript.includes('< readyok'), transcript.join('\n'));
    const sizes = Object.fromEntries(server.bytesSent);
    measured.pageBytes = Object.values(sizes).reduce((a, b) => a + b, 0);
    measured.wasmBytes = sizes['/engine/ostrel-web.wasm'];
    measured.files = sizes;
});

// A whole game: the person's moves chosen at random from the legal ones (a fixed sequence),
// by clicks and every fifth by a drag, each engine reply checked legal and found on the board.
async function playWholeGame({ seed, side, level, cap, name }) {
    await page.selectOption('#level', level);
    await newGame(side === 'w' ? '#new-white' : '#new-black');
    const chess = new Chess();
    const next = random(seed);
    let replyMs = 0;
    if (side === 'b') {
        takeEngineMove(chess, await settle(1));
    }
    for (let turn = 0; turn < cap && !chess.isGameOver(); ++turn) {
        const moves = chess.moves({ verbose: true });
        // Promotions stay among the choices, each with its piece; captures are a little likelier.
        const captures = moves.filter((m) => m.captured);
        const pool = captures.length && next() < 0.4 ? captures : moves;
        const move = pool[Math.floor(next() * pool.length)];
        const started = Date.now();
        await makeMove(move, { drag: turn % 5 === 4 });
        chess.move(move);
        if (chess.isGameOver()) {
            break;
        }
        const shown = await settle(chess.history().length + 1);
        replyMs = Math.max(replyMs, Date.now() - started);
        takeEngineMove(chess, shown);
        assert.deepEqual(await boardShown(), boardOf(chess), `after ${chess.history().join(' ')}`);
    }
    await settle(chess.history().length);
    assert.deepEqual(await boardShown(), boardOf(chess));
    const shownMoves = await page.$$eval('#moves span', (s) =>
        s.map((e) => e.textContent).filter((t) => t !== '…'),
    );
    assert.deepEqual(shownMoves, chess.history());
    const result = await page.textContent('#result');
    if (chess.isCheckmate()) {
        const mate = chess.turn() === 'w' ? /^0-1 \(Black mates\)/ : /^1-0 \(White mates\)/;
        assert.match(result, mate);
    } else if (chess.isGameOver()) {
        assert.match(result, /^½-½/);
    } else {
        assert.equal(result, '');
    }
    measured[name] = {
        plies: chess.history().length,
        result: result || `move cap (${cap} moves of the person)`,
        moves: chess.pgn({ maxWidth: 0 }).split('\n').pop(),
        slowestReplyMs: replyMs,
    };
    await page.screenshot({ path: join(outDir, `${name}.png`) });
    await page.selectOption('#level', '4');
}

test('a whole game by clicking squares, every engine move legal and on the board', async () => {
    await playWholeGame({ seed: 24, side: 'w', level: '4', cap: 80, name: 'game-end' });
});

test('a whole game as Black at 2 plies, to its end or the move cap', async () => {
    await playWholeGame({ seed: 5, side: 'b', level: '2', cap: 60, name: 'game-black-2-plies' });
});

test('a move that is not legal is not taken, by click or by drag', async () => {
    await newGame('#new-white');
    const start = await boardShown();
    await makeMove({ from: 'e2', to: 'e5' });
    await dragPiece('g1', 'g3');
    await dragPiece('e7', 'e5');
    await page.waitForTimeout(300);
    assert.deepEqual(await boardShown(), start);
    assert.deepEqual(await settle(0), []);
    assert.equal(await page.evaluate(() => window.ostrel.fen()), new Chess().fen());
});

test('the thinking shows depth, score, nodes and the line in SAN', async () => {
    await newGame('#new-white');
    await makeMove({ from: 'e2', to: 'e4' });
    await settle(2);
    const nodes = await page.textContent('#think-nodes');
    assert.match(nodes, /^[\d,]+$/);
    assert.match(await page.textContent('#think-score'), /^[+-]?\d+\.\d\d$|^#-?\d+$/);
    assert.match(await page.textContent('#think-depth'), /^\d+/);
    const shown = await settle(2);
    assert.ok((await page.textContent('#think-pv')).startsWith(`1… ${shown[1]}`));
});

test('take back returns to the position before the last move', async () => {
    await newGame('#new-white');
    const chess = new Chess();
    for (const move of [{ from: 'd2', to: 'd4' }, { from: 'g1', to: 'f3' }]) {
        await makeMove(move);
        chess.move(move);
        takeEngineMove(chess, await settle(chess.history().length + 1));
    }
    await page.click('#take-back');
    chess.undo();
    chess.undo();
    assert.deepEqual(await settle(chess.history().length), chess.history());
    assert.equal(await page.evaluate(() => window.ostrel.fen()), chess.fen());
    assert.deepEqual(await boardShown(), boardOf(chess));
    // Play on from there: the engine answers the new move.
    await makeMove({ from: 'c2', to: 'c4' });
    chess.move('c4');
    takeEngineMove(chess, await settle(chess.history().length + 1));
    await page.screenshot({ path: join(outDir, 'take-back.png') });
});

test('a FEN sets up the board; a bad one is refused and changes nothing', async () => {
    await newGame('#new-white');
    const before = await boardShown();
    await page.fill('#fen', '8/8/8/8 w - - 0 1');
    await page.click('#set-up');
    assert.match(await page.textContent('#message'), /^Not a position: /);
    assert.deepEqual(await boardShown(), before);

    const fen = '7k/P7/8/8/8/8/6p1/K7 w - - 0 1';
    await page.fill('#fen', fen);
    await page.click('#set-up');
    const chess = new Chess(fen);
    await settle(0);
    assert.deepEqual(await boardShown(), boardOf(chess));
    await clickSquare('a7');
    await clickSquare('a8');
    await page.locator('#promotion[open]').waitFor();
    await page.screenshot({ path: join(outDir, 'promotion-choice.png') });
    await page.click('#promotion button[value="n"]');
    chess.move({ from: 'a7', to: 'a8', promotion: 'n' });
    const shown = await settle(2);
    assert.equal(shown[0], 'a8=N');
    takeEngineMove(chess, shown);
    assert.deepEqual(await boardShown(), boardOf(chess));
    await page.screenshot({ path: join(outDir, 'fen-promotion.png') });
});

test('a game as Black: the engine opens; flip turns the board', async () => {
    await newGame('#new-black');
    assert.equal(await page.locator('.cg-wrap.orientation-black').count(), 1);
    const chess = new Chess();
    const shown = await settle(1);
    takeEngineMove(chess, shown);
    assert.deepEqual(await boardShown(), boardOf(chess));
    const reply = chess.moves({ verbose: true })[0];
    await makeMove(reply);
    chess.move(reply);
    takeEngineMove(chess, await settle(chess.history().length + 1));
    assert.deepEqual(await boardShown(), boardOf(chess));
    await page.screenshot({ path: join(outDir, 'as-black.png') });
    await page.click('#flip');
    assert.equal(await page.locator('.cg-wrap.orientation-white').count(), 1);
    await page.click('#flip');
});

test('the level chosen is the depth the engine searches', async () => {
    for (const level of ['1', '3']) {
        await page.selectOption('#level', level);
        await newGame('#new-black');
        await settle(1);
        const sent = (await page.evaluate(() => window.ostrel.transcript())).filter((l) =>
            l.startsWith('> go'),
        );
        assert.equal(sent[sent.length - 1], `> go depth ${level}`);
        assert.equal(await page.textContent('#think-depth'), level);
    }
    await page.selectOption('#level', '4');
});

// Once the engine offers its deep search (option "Search"), the page offers it by time a move.
test('the deep search by time a move; take back while it thinks', async (t) => {
    const levels = await page.$$eval('#level option', (options) => options.map((o) => o.value));
    if (!levels.includes('deep-300')) {
        t.skip('the engine offers no deep search');
        return;
    }
    await page.selectOption('#level', 'deep-300');
    await newGame('#new-white');
    const chess = new Chess();
    await makeMove({ from: 'e2', to: 'e4' });
    chess.move('e4');
    takeEngineMove(chess, await settle(2));
    assert.deepEqual(await boardShown(), boardOf(chess));
    const sent = (await page.evaluate(() => window.ostrel.transcript())).filter((l) =>
        /^> (go|setoption)/.test(l),
    );
    assert.deepEqual(sent.slice(-2), ['> setoption name Search value deep', '> go movetime 300']);
    await page.screenshot({ path: join(outDir, 'deep-search.png') });

    // Taken back while the engine thinks: its reply to the move taken back is dropped.
    await makeMove({ from: 'd2', to: 'd4' });
    await page.click('#take-back');
    assert.deepEqual(await settle(2), chess.history());
    await page.waitForTimeout(600);
    assert.deepEqual(await settle(2), chess.history());
    assert.deepEqual(await boardShown(), boardOf(chess));
    await makeMove({ from: 'g1', to: 'f3' });
    chess.move('Nf3');
    takeEngineMove(chess, await settle(4));
    assert.deepEqual(await boardShown(), boardOf(chess));
    await page.selectOption('#level', '4');
});

test('on a phone-sized touch screen a move is two taps', async () => {
    const context = await browser.newContext({
        viewport: { width: 390, height: 844 },
        hasTouch: true,
        isMobile: true,
    });
    const phone = await context.newPage();
    phone.on('console', (message) => {
        if (message.type() === 'error') {
            errors.push(`phone console: ${message.text()}`);
        }
    });
    phone.on('pageerror', (error) => errors.push(`phone page: ${error.message}`));
    await phone.goto(server.url);
    await phone.waitForFunction(() => window.ostrel?.engineReady, null, { timeout: 10000 });
    const box = await phone.locator('cg-board').boundingBox();
    const tap = (file, rank) =>
        phone.touchscreen.tap(
            box.x + ((file + 0.5) * box.width) / 8,
            box.y + ((7 - rank + 0.5) * box.height) / 8,
        );
    await tap(3, 1);
    await tap(3, 3);
    await phone.waitForFunction(() => window.ostrel.history().length === 2, null, {
        timeout: 20000,
    });
    const chess = new Chess();
    chess.move('d4');
    assert.ok(chess.move((await phone.evaluate(() => window.ostrel.history()))[1]));
    await phone.waitForTimeout(300);
    await phone.screenshot({ path: join(outDir, 'phone.png'), fullPage: true });
    await context.close();
});

test('no errors in the console', () => {
    assert.deepEqual(errors, []);
});
