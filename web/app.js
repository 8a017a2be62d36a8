// The page: a board a person plays on against the engine in its worker. chess.js keeps the
// game and its rules (legal moves, SAN, the result); chessground draws the board and takes the
// moves; the engine is asked for its reply in UCI, with the whole game in each "position" line.
import { Chessground } from './node_modules/@lichess-org/chessground/dist/chessground.min.js';
import { Chess, DEFAULT_POSITION, validateFen } from './node_modules/chess.js/dist/esm/chess.js';
import { Engine } from './engine.js';
import { moveFromText, scoreForWhite } from './uci.js';

const $ = (id) => document.getElementById(id);
const COLOR_NAMES = { w: 'white', b: 'black' };
const SIDE_NAMES = { w: 'White', b: 'Black' };

const game = {
    chess: new Chess(),
    startFen: DEFAULT_POSITION,
    // The side the person plays, 'w' or 'b'.
    player: 'w',
    // Changes whenever the game changes, so that the reply of a search for an older position
    // is dropped.
    token: 0,
    thinking: false,
    // {score, reason} once the game is over.
    result: null,
};

// The page starts the worker before its modules load; started here otherwise.
const engine = new Engine(
    window.ostrelWorker ?? new Worker(new URL('engine-worker.js', import.meta.url)),
);
// Whether the engine has answered "uci" and "isready".
let engineReady = false;
// Where the engine's options allow it: the deep search, chosen with the option "Search".
let deepSearch = false;
let searchOption = 'classic';

const ground = Chessground($('board'), {
    orientation: 'white',
    coordinates: true,
    animation: { enabled: true, duration: 150 },
    highlight: { lastMove: true, check: true },
    movable: { free: false, color: undefined, showDests: true, events: { after: onBoardMove } },
    draggable: { enabled: true, showGhost: true },
    premovable: { enabled: false },
    drawable: { enabled: false },
});

// The legal moves of the side to move, as chessground takes them: from square to squares.
function destinations(chess) {
    const dests = new Map();
    for (const move of chess.moves({ verbose: true })) {
        dests.set(move.from, [...(dests.get(move.from) ?? []), move.to]);
    }
    return dests;
}

function lastMove() {
    const history = game.chess.history({ verbose: true });
    const last = history[history.length - 1];
    return last ? [last.from, last.to] : undefined;
}

// The board, the moves and the buttons as the game stands.
function show() {
    const chess = game.chess;
    const turn = COLOR_NAMES[chess.turn()];
    const playersTurn = !game.result && !game.thinking && chess.turn() === game.player;
    ground.set({
        fen: chess.fen(),
        turnColor: turn,
        check: chess.isCheck() ? turn : false,
        lastMove: lastMove(),
        movable: {
            color: playersTurn ? COLOR_NAMES[game.player] : undefined,
            dests: playersTurn ? destinations(chess) : new Map(),
        },
    });
    showMoves();
    $('result').textContent = game.result ? `${game.result.score} (${game.result.reason})` : '';
    $('status').textContent = statusText(playersTurn);
    $('take-back').disabled = chess.history().length === 0;
    document.body.dataset.state = game.result ? 'over' : game.thinking ? 'thinking' : 'ready';
}

function statusText(playersTurn) {
    if (game.result) {
        return 'Game over';
    }
    if (engine.ended) {
        return 'The engine has stopped: reload the page';
    }
    if (game.thinking) {
        return 'ostrel is thinking…';
    }
    if (!playersTurn) {
        return '';
    }
    const loading = engineReady ? '' : '; the engine is loading…';
    return `Your move (${SIDE_NAMES[game.player]})${loading}`;
}

// The moves in SAN, numbered from the set-up position's move number.
function showMoves() {
    const list = $('moves');
    const start = new Chess(game.startFen);
    const firstNumber = start.moveNumber();
    list.replaceChildren();
    list.start = firstNumber;
    let item = null;
    let ply = start.turn() === 'w' ? 0 : 1;
    for (const san of game.chess.history()) {
        if (ply % 2 === 0 || !item) {
            item = document.createElement('li');
            list.append(item);
            if (ply % 2 === 1) {
                item.append(moveSpan('…'));
            }
        }
        item.append(moveSpan(san));
        ++ply;
    }
    list.scrollTop = list.scrollHeight;
}

function moveSpan(text) {
    const span = document.createElement('span');
    span.textContent = text;
    return span;
}

// How the game ended, if it did, by chess.js's rules.
function verdict(chess) {
    if (chess.isCheckmate()) {
        return chess.turn() === 'w'
            ? { score: '0-1', reason: 'Black mates' }
            : { score: '1-0', reason: 'White mates' };
    }
    const draws = [
        [chess.isStalemate(), 'stalemate'],
        [chess.isInsufficientMaterial(), 'insufficient material'],
        [chess.isThreefoldRepetition(), 'threefold repetition'],
        [chess.isDrawByFiftyMoves(), 'fifty-move rule'],
    ];
    const draw = draws.find(([holds]) => holds);
    return draw ? { score: '½-½', reason: draw[1] } : null;
}

function say(text) {
    $('message').textContent = text;
}

// A move made on the board by the person, by click or drag; chessground only lets legal ones
// through. A pawn reaching the last row asks for its piece first.
function onBoardMove(from, to) {
    const moves = game.chess.moves({ verbose: true }).filter((m) => m.from === from && m.to === to);
    if (moves.length === 0) {
        show();
        return;
    }
    if (moves.some((m) => m.promotion)) {
        askPromotion(from, to);
        return;
    }
    play({ from, to });
}

function askPromotion(from, to) {
    const dialog = $('promotion');
    for (const piece of dialog.querySelectorAll('piece')) {
        piece.classList.toggle('white', game.player === 'w');
        piece.classList.toggle('black', game.player === 'b');
    }
    dialog.onclose = () => {
        const piece = dialog.returnValue;
        dialog.returnValue = '';
        if (['q', 'r', 'b', 'n'].includes(piece)) {
            play({ from, to, promotion: piece });
        } else {
            show();
        }
    };
    dialog.showModal();
}

function play(move) {
    game.chess.move(move);
    say('');
    game.result = verdict(game.chess);
    show();
    if (!game.result) {
        engineMove();
    }
}

// The lines that set the engine's board to the game: the start and every move since.
function positionLine() {
    const moves = game.chess
        .history({ verbose: true })
        .map((m) => m.from + m.to + (m.promotion ?? ''));
    const start = game.startFen === DEFAULT_POSITION ? 'startpos' : `fen ${game.startFen}`;
    return `position ${start}` + (moves.length ? ` moves ${moves.join(' ')}` : '');
}

// The "go" line of the chosen level: a depth in plies, or the deep search's time a move.
function searchLines() {
    const level = $('level').value;
    const lines = [];
    const wanted = level.startsWith('deep') ? 'deep' : 'classic';
    if (deepSearch && wanted !== searchOption) {
        lines.push(`setoption name Search value ${wanted}`);
        searchOption = wanted;
    }
    lines.push(positionLine());
    lines.push(wanted === 'deep' ? `go movetime ${level.slice(5)}` : `go depth ${level}`);
    return lines;
}

async function engineMove() {
    const token = ++game.token;
    const fen = game.chess.fen();
    game.thinking = true;
    clearThinking();
    show();
    let reply;
    try {
        reply = await engine.search(searchLines(), (info) => {
            if (token === game.token) {
                showThinking(info, fen);
            }
        });
    } catch (error) {
        if (token === game.token) {
            game.thinking = false;
            say(error.message);
            show();
        }
        return;
    }
    if (token !== game.token) {
        return;
    }
    game.thinking = false;
    answer(reply);
    show();
}

// Plays the engine's reply, if it is one for this position.
function answer({ move, strings }) {
    const refused = strings.find((text) => text.includes(': position '));
    if (refused) {
        say(`The engine refused the position: ${refused}`);
        return;
    }
    if (strings.length) {
        say(`The engine says: ${strings.join('; ')}`);
    }
    if (move === null) {
        const side = game.chess.turn();
        game.result = {
            score: side === 'w' ? '0-1' : '1-0',
            reason: `${SIDE_NAMES[side]} (ostrel) finds no move and resigns`,
        };
        return;
    }
    try {
        game.chess.move(moveFromText(move));
    } catch {
        console.error(`ostrel played ${move}, which is not legal in ${game.chess.fen()}`);
        say(`The engine played an illegal move: ${move}`);
        return;
    }
    game.result = verdict(game.chess);
}

function clearThinking() {
    for (const id of ['think-depth', 'think-score', 'think-nodes', 'think-nps', 'think-pv']) {
        $(id).textContent = '';
    }
}

// One info line of the search on `fen`: its figures, and its line of moves in SAN.
function showThinking(info, fen) {
    const whiteToMove = fen.split(' ')[1] === 'w';
    if (info.depth !== undefined) {
        const depth = info.seldepth ? `${info.depth}/${info.seldepth}` : `${info.depth}`;
        $('think-depth').textContent = depth;
    }
    if (info.score) {
        $('think-score').textContent = scoreForWhite(info.score, whiteToMove);
    }
    if (info.nodes !== undefined) {
        $('think-nodes').textContent = info.nodes.toLocaleString('en');
    }
    if (info.nps !== undefined || info.time !== undefined) {
        const kiloNodes = Math.round((info.nps ?? 0) / 1000).toLocaleString('en');
        const speed = info.nps !== undefined ? `${kiloNodes} kN/s` : '';
        const time = info.time !== undefined ? `${info.time.toLocaleString('en')} ms` : '';
        $('think-nps').textContent = [speed, time].filter(Boolean).join(', ');
    }
    if (info.pv) {
        $('think-pv').textContent = sanLine(fen, info.pv);
    }
}

// The moves in SAN with their numbers, up to the first that is not legal.
function sanLine(fen, moves) {
    const chess = new Chess(fen);
    const words = [];
    for (const text of moves) {
        const number = chess.moveNumber();
        const white = chess.turn() === 'w';
        try {
            const move = chess.move(moveFromText(text));
            if (white) {
                words.push(`${number}. ${move.san}`);
            } else {
                words.push(words.length ? move.san : `${number}… ${move.san}`);
            }
        } catch {
            break;
        }
    }
    return words.join(' ');
}

function newGame(player, fen = DEFAULT_POSITION) {
    ++game.token;
    game.chess = new Chess(fen);
    game.startFen = fen;
    game.player = player;
    game.thinking = false;
    game.result = verdict(game.chess);
    engine.send('ucinewgame');
    ground.set({ orientation: COLOR_NAMES[player] });
    clearThinking();
    say('');
    show();
    if (!game.result && game.chess.turn() !== player) {
        engineMove();
    }
}

// Takes back the last move of the person and the engine's reply to it, or the person's move
// while the engine thinks about it.
function takeBack() {
    const chess = game.chess;
    if (chess.history().length === 0) {
        return;
    }
    ++game.token;
    game.thinking = false;
    game.result = null;
    chess.undo();
    while (chess.history().length > 0 && chess.turn() !== game.player) {
        chess.undo();
    }
    clearThinking();
    say('');
    show();
    if (chess.turn() !== game.player) {
        engineMove();
    }
}

function setUp(event) {
    event.preventDefault();
    const text = $('fen').value.trim();
    const check = validateFen(text);
    if (!check.ok) {
        say(`Not a position: ${check.error}`);
        return;
    }
    newGame(game.player, new Chess(text).fen());
}

// A new game starts from the initial position: the set-up field is emptied.
function startNewGame(player) {
    $('fen').value = '';
    newGame(player);
}

$('new-white').addEventListener('click', () => startNewGame('w'));
$('new-black').addEventListener('click', () => startNewGame('b'));
$('take-back').addEventListener('click', takeBack);
$('flip').addEventListener('click', () => ground.toggleOrientation());
$('setup').addEventListener('submit', setUp);

// The deep search's levels, offered once the engine says it has one.
function offerDeepSearch(options) {
    const search = options.find((option) => option.name === 'Search');
    if (!search || !search.vars.includes('deep')) {
        return;
    }
    deepSearch = true;
    searchOption = search.default ?? 'classic';
    for (const ms of [300, 1000, 3000]) {
        const option = document.createElement('option');
        option.value = `deep-${ms}`;
        option.textContent = `Deep search, ${ms / 1000} s a move`;
        $('level').append(option);
    }
}

// For the page's tests and for the curious: the game and the engine's timings.
window.ostrel = {
    fen: () => game.chess.fen(),
    history: () => game.chess.history(),
    stats: engine.stats,
    transcript: () => engine.transcript.slice(),
    get engineReady() {
        return engineReady;
    },
};

show();
if (window.ostrelWorkerError) {
    say(`The engine did not load: ${window.ostrelWorkerError}`);
}
engine
    .start()
    .then((options) => {
        engineReady = true;
        offerDeepSearch(options);
        show();
    })
    .catch((error) => {
        say(error.message);
        show();
    });
