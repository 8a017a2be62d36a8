// The WebAssembly engine against the native one, under node: the same replies for whole UCI
// sessions (the deep search's at fixed depths and node counts too) and for the bench
// positions, the bench node counts, and every reference transcript.
//
// Also the page's side of the bargain: the positions chess.js writes, as the page sends them,
// are accepted and answered with moves that chess.js finds legal.
//
//   node wasm_engine_test.mjs NATIVE_ENGINE NATIVE_BENCH WASM_BUILD WEB_ENGINE_JS TESTS_DIR
//        TOOLS_DIR [WEB_DIR]
//
// NATIVE_ENGINE and NATIVE_BENCH are the Linux build's ostrel and ostrel-bench, WASM_BUILD the
// emscripten build folder (its ostrel-bench.js), WEB_ENGINE_JS the page's engine module,
// WEB_DIR the page's folder, whose chess.js (npm ci) the last test needs.
import { spawn, spawnSync } from 'node:child_process';
import { existsSync, mkdtempSync, readdirSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { after, test } from 'node:test';
import assert from 'node:assert/strict';

import { loadWebEngine, runSession, splitLines } from './web_engine.mjs';

const [nativeEngine, nativeBench, wasmBuild, webEngineJs, testsDir, toolsDir, webDir] =
    process.argv.slice(2);
for (const path of [nativeEngine, nativeBench, webEngineJs, join(wasmBuild, 'ostrel-bench.js')]) {
    if (!existsSync(path)) {
        // Skipped (77), or failed where the environment asks for these tests to run.
        const required = Boolean(process.env.OSTREL_WEB_TESTS_REQUIRED);
        const verdict = required ? 'FAILED' : 'SKIPPED';
        console.log(`${verdict}: ${path} is missing (build the WebAssembly engine)`);
        process.exit(required ? 1 : 77);
    }
}

// The native engine writes its log into TMPDIR: a private folder, removed at the end.
const logDir = mkdtempSync(join(tmpdir(), 'ostrel-wasm-test-'));
after(() => rmSync(logDir, { recursive: true, force: true }));

function runNative(input) {
    const run = spawnSync(nativeEngine, [], {
        input,
        env: { ...process.env, TMPDIR: logDir },
        maxBuffer: 64 * 1024 * 1024,
    });
    assert.equal(run.status, 0, `native engine ended with ${run.status}: ${run.stderr}`);
    return run.stdout.toString('latin1');
}

async function runWeb(input) {
    return runSession(await loadWebEngine(webEngineJs), input);
}

// Time and speed are the only fields that may differ between two runs of one engine.
function steady(output) {
    return output.replace(/^(info .*)$/gm, (line) => line.replace(/ (time|nps) \d+/g, ' $1 _'));
}

function sessionNames() {
    return readdirSync(join(testsDir, 'web', 'sessions'))
        .filter((name) => name.endsWith('.in'))
        .map((name) => name.slice(0, -3));
}

for (const name of sessionNames()) {
    test(`UCI session ${name}: the same replies, byte for byte`, async () => {
        const input = readFileSync(join(testsDir, 'web', 'sessions', name + '.in'));
        const native = runNative(input);
        assert.match(native, /uciok\r\n/);
        assert.equal(steady(await runWeb(input)), steady(native));
    });
}

test('UCI session with an over-long line: the same refusal', async () => {
    const input = Buffer.from(
        'uci\nposition startpos moves e2e4 ' + 'e'.repeat(70000) + '\n' + ' '.repeat(65536) +
            '\ngo\n',
    );
    const native = runNative(input);
    assert.match(native, /line too long/);
    assert.equal(steady(await runWeb(input)), steady(native));
});

// The native engine fed one line at a time, each sent once the replies to the one before are
// in: a "go" line's once its "bestmove" is, any other line's once the "readyok" of the
// "isready" that follows it is. A search on a thread of its own thus runs to its end, as it
// does in the page's engine, where a line waits for the one before.
function runNativeInTurn(lines) {
    return new Promise((resolve, reject) => {
        const engine = spawn(nativeEngine, [], { env: { ...process.env, TMPDIR: logDir } });
        let out = '';
        // Where the replies not yet looked at begin.
        let unread = 0;
        let next = 0;
        let waitingFor = null;
        const sendNext = () => {
            if (next === lines.length) {
                engine.stdin.end();
                return;
            }
            const line = lines[next++];
            waitingFor = line.startsWith('go') ? 'bestmove' : 'readyok';
            engine.stdin.write(line.startsWith('go') ? `${line}\n` : `${line}\nisready\n`);
        };
        engine.stdout.on('data', (data) => {
            out += data.toString('latin1');
            const reply = new RegExp(`^${waitingFor}\\b[^\n]*\n`, 'm');
            const found = waitingFor && reply.exec(out.slice(unread));
            if (found) {
                unread += found.index + found[0].length;
                waitingFor = null;
                sendNext();
            }
        });
        const timer = setTimeout(() => {
            engine.kill();
            reject(new Error(`no ${waitingFor} after ${lines[next - 1]}:\n${out}`));
        }, 60000);
        engine.on('error', reject);
        engine.on('close', (status) => {
            clearTimeout(timer);
            if (status === 0) {
                resolve(out);
            } else {
                reject(new Error(`native engine ended with ${status}`));
            }
        });
        sendNext();
    });
}

// The same lines to the page's engine, with the same "isready" after each but "go".
async function runWebInTurn(lines) {
    const engine = await loadWebEngine(webEngineJs);
    const input = lines.map((l) => (l.startsWith('go') ? `${l}\n` : `${l}\nisready\n`));
    return runSession(engine, Buffer.from(input.join('')));
}

test('the deep search at fixed depths and node counts: the same replies', async () => {
    const lines = [
        'uci',
        'setoption name Search value deep',
        'position startpos',
        'go depth 6',
        'position startpos moves e2e4 e7e5 g1f3 b8c6 f1c4 g8f6',
        'go depth 7',
        'go nodes 20000',
        'position fen 6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1',
        'go depth 5',
        'setoption name Search value classic',
        'go depth 3',
    ];
    const native = await runNativeInTurn(lines);
    assert.match(native, /option name Search/);
    assert.equal((native.match(/^bestmove /gm) ?? []).length, 5);
    assert.equal(steady(await runWebInTurn(lines)), steady(native));
});

// The bench suite's positions, as coordinate moves from the initial position.
function benchPositions() {
    return readFileSync(join(toolsDir, 'bench', 'positions.txt'), 'latin1')
        .split('\n')
        .filter((line) => line.trim() !== '' && !line.startsWith('#'));
}

// The node counts of the bench's table: the second column of its numbered rows.
function benchNodes(output) {
    return output
        .split('\n')
        .map((line) => line.trim().split(/\s+/))
        .filter((words) => /^\d+$/.test(words[0]) && words.length === 4)
        .map((words) => Number(words[1]));
}

test('bench positions: the same replies and the node counts of the native bench', async () => {
    const input = Buffer.from(
        'uci\n' +
            benchPositions()
                .map((moves) => `position startpos moves ${moves}\ngo\n`)
                .join(''),
    );
    const native = runNative(input);
    const web = await runWeb(input);
    assert.equal(steady(web), steady(native));

    const bench = spawnSync(nativeBench, []);
    assert.equal(bench.status, 0);
    const expected = benchNodes(bench.stdout.toString());
    const signature = Number(
        readFileSync(join(toolsDir, 'bench', 'signature.txt'), 'latin1').match(/^\d+$/m)[0],
    );
    assert.equal(expected.length, benchPositions().length);
    assert.equal(expected.reduce((a, b) => a + b, 0), signature);
    const searched = [...web.matchAll(/^info .* nodes (\d+)/gm)].map((m) => Number(m[1]));
    assert.deepEqual(searched, expected);
});

test('bench tool built for WebAssembly: the native node counts', () => {
    const run = spawnSync(process.execPath, [join(wasmBuild, 'ostrel-bench.js')]);
    assert.equal(run.status, 0, run.stderr.toString());
    const bench = spawnSync(nativeBench, []);
    assert.deepEqual(benchNodes(run.stdout.toString()), benchNodes(bench.stdout.toString()));
    assert.match(run.stdout.toString(), /^bench: \d+ nodes/m);
});

// The reference transcripts, as the transcript test runs them: without the handshake, and an
// identity number "#ID" matching any decimal number line, each differing from the one before.
function matchesTranscript(output, expected) {
    const lines = output.split('\n');
    const wanted = expected.split('\n');
    assert.equal(lines.length, wanted.length, `${output}\n--- expected ---\n${expected}`);
    let lastId = null;
    wanted.forEach((line, i) => {
        if (line === '#ID\r') {
            assert.match(lines[i], /^-?\d+\r$/, `line ${i + 1}`);
            assert.notEqual(lines[i], lastId, `line ${i + 1}: identity number repeated`);
            lastId = lines[i];
        } else {
            assert.equal(lines[i], line, `line ${i + 1}`);
        }
    });
}

function withoutHandshake(input) {
    return Buffer.concat(
        splitLines(input).filter((line) => !line.toString('latin1').startsWith('protover')),
    );
}

const casesDir = join(testsDir, 'e2e', 'cases');
for (const name of readdirSync(casesDir).filter((n) => n.endsWith('.in'))) {
    test(`reference transcript ${name.slice(0, -3)}`, async () => {
        const input = withoutHandshake(readFileSync(join(casesDir, name)));
        const expected = readFileSync(join(casesDir, name.slice(0, -3) + '.out'), 'latin1');
        matchesTranscript(await runWeb(input), expected);
    });
}

// A fixed sequence of pseudo-random numbers, so that every run plays the same games.
function random(seed) {
    let state = seed >>> 0;
    return () => {
        state = (state * 1664525 + 1013904223) >>> 0;
        return state / 2 ** 32;
    };
}

const chessJs = webDir && resolve(webDir, 'node_modules', 'chess.js', 'dist', 'esm', 'chess.js');
test('positions written by chess.js: accepted, every reply legal by chess.js', {
    skip: chessJs && existsSync(chessJs) ? false : 'chess.js missing (npm ci in web/)',
}, async () => {
    const { Chess } = await import(chessJs);
    const engine = await loadWebEngine(webEngineJs);
    engine.send(Buffer.from('uci\n'));
    const next = random(7);
    let positions = 0;
    for (let game = 0; game < 30; ++game) {
        const chess = new Chess();
        for (let ply = 0; ply < 100 && !chess.isGameOver(); ++ply) {
            const fen = chess.fen();
            const lines = `position fen ${fen}\ngo depth ${1 + (ply % 2)}\n`;
            const reply = engine.send(Buffer.from(lines));
            assert.doesNotMatch(reply, /info string/, fen);
            const best = /^bestmove (\S+)\r$/m.exec(reply)?.[1];
            assert.ok(best && best !== '0000', `${fen}: ${reply}`);
            const move = { from: best.slice(0, 2), to: best.slice(2, 4), promotion: best[4] };
            assert.doesNotThrow(() => new Chess(fen).move(move), `${fen}: ${best}`);
            const moves = chess.moves({ verbose: true });
            chess.move(moves[Math.floor(next() * moves.length)]);
            ++positions;
        }
    }
    assert.ok(positions > 1000, `${positions} positions`);
});
