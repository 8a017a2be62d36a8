// Reading the engine's UCI lines: pure functions, without the page, so that node can test them.

// The fields of an "info" line: depth, seldepth, score ({cp} or {mate}, with lowerbound or
// upperbound when given), nodes, nps, time, multipv, currmove, hashfull and pv (a list of
// moves in coordinate notation); "string" takes the rest of the line as `string`. Fields not
// known are skipped, and so are the numbers that do not read. Null when the line is no info.
export function parseInfo(line) {
    const words = line.trim().split(/\s+/);
    if (words[0] !== 'info') {
        return null;
    }
    const info = {};
    const numbers = ['depth', 'seldepth', 'nodes', 'nps', 'time', 'multipv', 'hashfull', 'tbhits'];
    for (let i = 1; i < words.length; ++i) {
        const word = words[i];
        if (numbers.includes(word)) {
            const value = Number(words[i + 1]);
            if (Number.isFinite(value)) {
                info[word] = value;
                ++i;
            }
        } else if (word === 'score') {
            const kind = words[i + 1];
            const value = Number(words[i + 2]);
            if ((kind === 'cp' || kind === 'mate') && Number.isFinite(value)) {
                info.score = { [kind]: value };
                i += 2;
                if (words[i + 1] === 'lowerbound' || words[i + 1] === 'upperbound') {
                    info.score.bound = words[++i];
                }
            }
        } else if (word === 'currmove' && i + 1 < words.length) {
            info.currmove = words[++i];
        } else if (word === 'pv') {
            info.pv = words.slice(i + 1).filter((w) => isMoveText(w));
            break;
        } else if (word === 'string') {
            info.string = line.trim().slice(line.trim().indexOf('string') + 7);
            break;
        }
    }
    return info;
}

// The move of a "bestmove" line, null for the null move "0000" or "(none)"; undefined when the
// line is no bestmove line.
export function parseBestMove(line) {
    const words = line.trim().split(/\s+/);
    if (words[0] !== 'bestmove') {
        return undefined;
    }
    return isMoveText(words[1] ?? '') ? words[1] : null;
}

// An "option" line of the reply to "uci": {name, type, default, vars}, or null.
export function parseOption(line) {
    const match = /^option\s+name\s+(.+?)\s+type\s+(\S+)(.*)$/.exec(line.trim());
    if (!match) {
        return null;
    }
    const option = { name: match[1], type: match[2], vars: [] };
    const rest = match[3];
    const fallback = /\sdefault\s+(.*?)(?=\s+(?:min|max|var)\s|$)/.exec(rest);
    if (fallback) {
        option.default = fallback[1];
    }
    for (const value of rest.matchAll(/\svar\s+(.*?)(?=\s+var\s|\s+default\s|$)/g)) {
        option.vars.push(value[1]);
    }
    return option;
}

// Coordinate notation: from square, to square and an optional promotion letter.
export function isMoveText(text) {
    return /^[a-h][1-8][a-h][1-8][qrbn]?$/.test(text);
}

// {from, to, promotion} of a move in coordinate notation, as chess.js takes a move.
export function moveFromText(text) {
    const move = { from: text.slice(0, 2), to: text.slice(2, 4) };
    if (text.length === 5) {
        move.promotion = text[4];
    }
    return move;
}

// The score as a person reads it, for White: "+0.35", "-1.20", "#3" (White mates in 3) or
// "#-2". `whiteToMove`: whether the engine's score is White's, the side to move's.
export function scoreForWhite(score, whiteToMove) {
    if (!score) {
        return '';
    }
    const sign = whiteToMove ? 1 : -1;
    if (score.mate !== undefined) {
        const mate = sign * score.mate;
        return mate > 0 ? `#${mate}` : `#-${Math.abs(mate)}`;
    }
    const pawns = (sign * score.cp) / 100;
    return (pawns > 0 ? '+' : pawns < 0 ? '' : '') + pawns.toFixed(2);
}
