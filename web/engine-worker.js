// The engine's worker: runs the WebAssembly engine (engine/ostrel-web.js) off the page's
// thread. The page posts it UCI lines as strings; it posts back {type: 'ready'} once the engine
// is loaded, {type: 'line', line} for every line the engine writes (without its CR LF), as the
// engine writes it, and {type: 'ended'} when the engine has ended.
importScripts('engine/ostrel-web.js');

const encoder = new TextEncoder();
const waiting = [];
let engine = null;

function send(text) {
    const bytes = encoder.encode(text + '\n');
    const at = engine._malloc(bytes.length);
    engine.HEAPU8.set(bytes, at);
    const goesOn = engine._ostrel_line(at, bytes.length);
    engine._free(at);
    if (!goesOn) {
        postMessage({ type: 'ended' });
    }
}

// A line that holds line feeds is several lines, as it would be on a pipe.
self.onmessage = (event) => {
    for (const line of String(event.data).split('\n')) {
        if (engine) {
            send(line);
        } else {
            waiting.push(line);
        }
    }
};

createOstrel({
    locateFile: (file) => 'engine/' + file,
    print: (line) => postMessage({ type: 'line', line: line.replace(/\r$/, '') }),
    printErr: (line) => postMessage({ type: 'line', line: 'stderr: ' + line }),
}).then((loaded) => {
    engine = loaded;
    postMessage({ type: 'ready' });
    waiting.splice(0).forEach(send);
});
