// A store that fails in the ways a real one can, for the networked tests:
// HTTPS on loopback, and every path under
//   /status500/...  answers 500,
//   /truncated/...  promises more bytes than it sends and hangs up,
//   /silent/...     accepts the request and never answers,
//   /big/...        sends 2 MiB in chunks, with no length announced.
// Settings from the environment: FAULTS_PORT, PROVIDER_CERT, PROVIDER_KEY.
import { createServer } from 'node:https';
import { readFileSync } from 'node:fs';

const port = Number(process.env.FAULTS_PORT);
const server = createServer({ cert: readFileSync(process.env.PROVIDER_CERT), key: readFileSync(process.env.PROVIDER_KEY) }, (req, res) => {
    const kind = req.url.split('/')[1];
    if (kind === 'status500') {
        res.writeHead(500, { 'content-type': 'text/plain' });
        res.end('the store is broken\n');
    } else if (kind === 'truncated') {
        res.writeHead(200, { 'content-type': 'text/plain', 'content-length': '400', etag: '"truncated"' });
        res.write('{"users":[{"name":"Someone","emailId":"someone@example.org","highScore":');
        setTimeout(() => res.socket.destroy(), 50);
    } else if (kind === 'big') {
        res.writeHead(200, { 'content-type': 'text/plain' });
        const chunk = 'x'.repeat(64 * 1024);
        let left = 32;
        const more = () => {
            while (left > 0) {
                left -= 1;
                if (!res.write(chunk)) return res.once('drain', more);
            }
            res.end();
        };
        more();
    } else if (kind === 'silent') {
        // Keeps the request open; the client's timeout ends it.
        req.socket.setTimeout(0);
    } else {
        res.writeHead(404, { 'content-type': 'text/plain' });
        res.end('not here\n');
    }
});
server.listen(port, '127.0.0.1', () => console.log(`faults: https://127.0.0.1:${port} ready`));
// Nothing to keep: a test server ends at once.
const stop = () => process.exit(0);
process.on('SIGTERM', stop);
process.on('SIGINT', stop);
