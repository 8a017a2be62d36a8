// The web page's engine (ostrel-web.js and its .wasm) loaded under node, fed line by line as
// the page's worker feeds it.
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { resolve } from 'node:path';

// Loads the module at `jsPath`; resolves to an engine whose send() hands it the bytes of one
// line and returns what it wrote meanwhile, every line ended by a line feed.
export async function loadWebEngine(jsPath) {
    const createOstrel = createRequire(import.meta.url)(resolve(jsPath));
    let written = [];
    const module = await createOstrel({
        // Given here, the binary is not fetched: node's fetch cannot read a file name.
        wasmBinary: readFileSync(jsPath.replace(/\.js$/, '.wasm')),
        print: (line) => written.push(line + '\n'),
        printErr: (line) => written.push('stderr: ' + line + '\n'),
    });
    let ended = false;
    return {
        get ended() {
            return ended;
        },
        send(bytes) {
            const at = module._malloc(bytes.length + 1);
            module.HEAPU8.set(bytes, at);
            ended = module._ostrel_line(at, bytes.length) === 0;
            module._free(at);
            const out = written.join('');
            written = [];
            return out;
        },
    };
}

// The lines of `input` (a Buffer), each with its line feed; the last may lack one.
export function splitLines(input) {
    const lines = [];
    for (let start = 0; start < input.length; ) {
        const end = input.indexOf(0x0a, start);
        const stop = end < 0 ? input.length : end + 1;
        lines.push(input.subarray(start, stop));
        start = stop;
    }
    return lines;
}

// The whole output of a session: every line handed over in turn until the engine ends.
export function runSession(engine, input) {
    let out = '';
    for (const line of splitLines(input)) {
        if (engine.ended) {
            break;
        }
        out += engine.send(line);
    }
    return out;
}
