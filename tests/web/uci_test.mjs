// The page's reading of UCI lines (web/uci.js), under node: the info lines of today's engine
// and of richer ones, best moves, options and the score shown.
//
//   node uci_test.mjs WEB_DIR
import { join, resolve } from 'node:path';
import { test } from 'node:test';
import assert from 'node:assert/strict';

const uci = await import(join(resolve(process.argv[2]), 'uci.js'));

test('info lines', () => {
    const cases = [
        ['info depth 4 score cp -124 nodes 40496 pv e7e5',
            { depth: 4, score: { cp: -124 }, nodes: 40496, pv: ['e7e5'] }],
        ['info depth 3 score cp 31 nodes 20440 nps 8120000 time 3 pv e2e4 e7e5 g1f3 b8c6',
            { depth: 3, score: { cp: 31 }, nodes: 20440, nps: 8120000, time: 3,
              pv: ['e2e4', 'e7e5', 'g1f3', 'b8c6'] }],
        ['info depth 7 seldepth 12 multipv 1 score mate -3 nodes 5 pv a7a8q',
            { depth: 7, seldepth: 12, multipv: 1, score: { mate: -3 }, nodes: 5, pv: ['a7a8q'] }],
        ['info score cp 20 lowerbound depth 5',
            { score: { cp: 20, bound: 'lowerbound' }, depth: 5 }],
        ['info depth 2 currmove e2e4 hashfull 12', { depth: 2, currmove: 'e2e4', hashfull: 12 }],
        ['info string not a legal move here: e2e5: position startpos moves e2e5',
            { string: 'not a legal move here: e2e5: position startpos moves e2e5' }],
        // Unknown fields are skipped; numbers that do not read are left out.
        ['info depth x nodes 12 frob 3 pv', { nodes: 12, pv: [] }],
        ['info', {}],
    ];
    for (const [line, expected] of cases) {
        assert.deepEqual(uci.parseInfo(line), expected, line);
    }
    assert.equal(uci.parseInfo('bestmove e2e4'), null);
    assert.equal(uci.parseInfo('informal'), null);
});

test('best moves', () => {
    assert.equal(uci.parseBestMove('bestmove e7e5'), 'e7e5');
    assert.equal(uci.parseBestMove('bestmove a2a1q ponder b1a1'), 'a2a1q');
    assert.equal(uci.parseBestMove('bestmove 0000'), null);
    assert.equal(uci.parseBestMove('bestmove (none)'), null);
    assert.equal(uci.parseBestMove('info depth 1'), undefined);
});

test('options', () => {
    assert.deepEqual(
        uci.parseOption('option name Search type combo default classic var classic var deep'),
        { name: 'Search', type: 'combo', default: 'classic', vars: ['classic', 'deep'] },
    );
    assert.deepEqual(uci.parseOption('option name Hash type spin default 16 min 1 max 1024'), {
        name: 'Hash', type: 'spin', default: '16', vars: [],
    });
    assert.deepEqual(uci.parseOption('option name Clear Hash type button'), {
        name: 'Clear Hash', type: 'button', vars: [],
    });
    assert.equal(uci.parseOption('id name ostrel 1.0.0'), null);
});

test('moves and scores as shown', () => {
    assert.deepEqual(uci.moveFromText('e7e8n'), { from: 'e7', to: 'e8', promotion: 'n' });
    assert.deepEqual(uci.moveFromText('e1g1'), { from: 'e1', to: 'g1' });
    for (const text of ['e2e4', 'a7a8q', 'h2h1b']) {
        assert.ok(uci.isMoveText(text), text);
    }
    for (const text of ['0000', 'e2e9', 'e7e8k', 'e2e4q5', 'E2E4', '']) {
        assert.ok(!uci.isMoveText(text), text);
    }
    const scores = [
        [{ cp: -124 }, true, '-1.24'],
        [{ cp: -124 }, false, '+1.24'],
        [{ cp: 0 }, false, '0.00'],
        [{ mate: 2 }, true, '#2'],
        [{ mate: 2 }, false, '#-2'],
        [{ mate: -1 }, false, '#1'],
    ];
    for (const [score, whiteToMove, shown] of scores) {
        assert.equal(uci.scoreForWhite(score, whiteToMove), shown, JSON.stringify(score));
    }
});
