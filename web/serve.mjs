// A small static server for the browser build: `node web/serve.mjs DIR [PORT] [HOST]`,
// or imported by the browser tests. Serves only files under DIR, with the types the
// browser needs for WebAssembly, and never caches (a rebuilt game is seen at once).
import http from 'node:http';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const types = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8', '.mjs': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm', '.data': 'application/octet-stream', '.png': 'image/png', '.json': 'application/json',
};

export function serve(dir, port = 0, host = '127.0.0.1') {
  const root = fs.realpathSync(dir);
  const server = http.createServer((req, res) => {
    let rel;
    try { rel = decodeURIComponent(new URL(req.url, 'http://x').pathname); } catch { rel = null; }
    if (rel === null || (req.method !== 'GET' && req.method !== 'HEAD')) { res.writeHead(400).end(); return; }
    if (rel.endsWith('/')) rel += 'index.html';
    const file = path.resolve(root, '.' + rel);
    let real;
    try { real = fs.realpathSync(file); } catch { res.writeHead(404).end('not found'); return; }
    if (real !== root && !real.startsWith(root + path.sep)) { res.writeHead(404).end('not found'); return; }
    let st;
    try { st = fs.statSync(real); } catch { st = null; }
    if (!st || !st.isFile()) { res.writeHead(404).end('not found'); return; }
    res.writeHead(200, { 'Content-Type': types[path.extname(real)] || 'application/octet-stream',
                         'Content-Length': st.size, 'Cache-Control': 'no-store' });
    if (req.method === 'HEAD') { res.end(); return; }
    fs.createReadStream(real).pipe(res);
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, host, () => resolve(server));
  });
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const dir = process.argv[2] || 'build-web';
  const port = Number(process.argv[3] || 8080);
  const host = process.argv[4] || '0.0.0.0';
  const server = await serve(dir, port, host);
  const { port: p } = server.address();
  console.log(`Serving ${dir} on http://localhost:${p}/ (on this network: http://<this machine's address>:${p}/); Ctrl-C stops.`);
}
