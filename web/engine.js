// The engine as the page sees it: a worker running the WebAssembly engine, spoken to in UCI.
import { parseBestMove, parseInfo, parseOption } from './uci.js';

export class Engine {
    // Talks to `worker` (engine-worker.js), already started. `onLine` receives every line the
    // engine writes.
    constructor(worker, onLine = () => {}) {
        this.onLine = onLine;
        this.options = [];
        // The last lines sent ("> ") and received ("< "), for a look at the conversation.
        this.transcript = [];
        this.ended = false;
        this.lineWaiters = [];
        this.search_ = null;
        this.queue = Promise.resolve();
        // When the engine's first line and its first best move arrived, in the page's time.
        this.stats = { firstLine: null, firstBestMove: null };
        this.worker = worker;
        this.worker.onmessage = (event) => this.receive(event.data);
        this.worker.onerror = (event) => this.stop(`the engine did not load: ${event.message}`);
    }

    // Says "uci" and waits for "uciok"; resolves to the engine's options.
    async start() {
        this.send('uci');
        await this.waitFor((line) => line === 'uciok');
        this.send('isready');
        await this.waitFor((line) => line === 'readyok');
        return this.options;
    }

    send(line) {
        if (!this.ended) {
            this.note('> ' + line);
            this.worker.postMessage(line);
        }
    }

    note(entry) {
        this.transcript.push(entry);
        if (this.transcript.length > 1000) {
            this.transcript.splice(0, 500);
        }
    }

    // Sends `lines` and waits for the search's "bestmove"; one search runs at a time, the next
    // waits for it. `onInfo` receives the search's info lines, read; resolves to {move, strings}:
    // the best move (null for none) and the texts of the "info string" lines meanwhile.
    search(lines, onInfo = () => {}) {
        const run = () =>
            new Promise((resolve, reject) => {
                if (this.ended) {
                    reject(new Error(this.endReason));
                    return;
                }
                this.search_ = { onInfo, resolve, reject, strings: [] };
                lines.forEach((line) => this.send(line));
            });
        const result = this.queue.then(run);
        this.queue = result.catch(() => {});
        return result;
    }

    receive(message) {
        if (message.type === 'ended') {
            this.stop('the engine has stopped');
            return;
        }
        if (message.type !== 'line') {
            return;
        }
        const line = message.line;
        if (this.stats.firstLine === null) {
            this.stats.firstLine = performance.now();
        }
        this.note('< ' + line);
        this.onLine(line);
        const option = parseOption(line);
        if (option) {
            this.options.push(option);
        }
        this.lineWaiters = this.lineWaiters.filter((waiter) => !waiter(line));
        const search = this.search_;
        if (!search) {
            return;
        }
        const info = parseInfo(line);
        if (info?.string !== undefined) {
            search.strings.push(info.string);
        } else if (info) {
            search.onInfo(info);
        }
        const best = parseBestMove(line);
        if (best !== undefined) {
            if (this.stats.firstBestMove === null) {
                this.stats.firstBestMove = performance.now();
            }
            this.search_ = null;
            search.resolve({ move: best, strings: search.strings });
        }
    }

    waitFor(matches) {
        return new Promise((resolve, reject) => {
            if (this.ended) {
                reject(new Error(this.endReason));
                return;
            }
            this.lineWaiters.push((line) => {
                if (line === null) {
                    reject(new Error(this.endReason));
                    return true;
                }
                if (matches(line)) {
                    resolve(line);
                    return true;
                }
                return false;
            });
        });
    }

    stop(reason) {
        if (this.ended) {
            return;
        }
        this.ended = true;
        this.endReason = reason;
        this.lineWaiters.forEach((waiter) => waiter(null));
        this.lineWaiters = [];
        if (this.search_) {
            this.search_.reject(new Error(reason));
            this.search_ = null;
        }
        this.worker.terminate();
    }
}
