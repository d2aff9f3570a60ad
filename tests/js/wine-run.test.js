'use strict';
// cmake/wine-run's own promises: a prefix made from the tree's template
// shares its big files and not the ones wine writes, nor any once another
// wine is to update it, --stop neither reports a server as ended nor
// removes its folder while one still runs, a server ends by itself after
// its last program and keeps its desktop until then, and one of another sid
// root is named as such.
// Started as the scripts start it, through a relative path, with CDPATH
// exported.
const test = require('node:test');
const assert = require('node:assert/strict');
const { spawn, spawnSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const h = require('./play-harness');

const template = path.join(path.dirname(h.prefix), '.wineprefix-template');
const env = h.playEnv({ CDPATH: '.:/', HINTORA_WINEPREFIX_TEMPLATE: template });

// wineRun([EXTRA_ENV,] ARGS...)
function wineRun(...args) {
  const extra = typeof args[0] === 'object' ? args.shift() : {};
  return spawnSync('cmake/wine-run', args, { cwd: h.root, env: { ...env, ...extra }, encoding: 'utf8', timeout: 240000 });
}

// The wineservers of a prefix: they work in a folder named after the
// prefix's device and inode.
function serversOf(prefix) {
  const st = fs.statSync(prefix);
  const name = `server-${st.dev.toString(16)}-${st.ino.toString(16)}`;
  const found = [];
  for (const pid of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(pid)) continue;
    try {
      if (fs.readFileSync(`/proc/${pid}/comm`, 'utf8').trim() !== 'wineserver') continue;
      const cwd = fs.readlinkSync(`/proc/${pid}/cwd`);
      if (path.basename(cwd) === name) found.push({ pid: Number(pid), folder: cwd });
    } catch {}
  }
  return found;
}

function makePrefix(t, extra = {}) {
  const base = fs.mkdtempSync(path.join(os.tmpdir(), 'hintora-wine-run-'));
  const prefix = path.join(base, 'prefix');
  t.after(() => {
    for (const s of serversOf(prefix)) {
      try {
        process.kill(s.pid, 'SIGCONT');
      } catch {}
    }
    wineRun(prefix, '--stop');
    fs.rmSync(base, { recursive: true, force: true });
  });
  const r = wineRun(extra, prefix, 'cmd', '/c', 'echo', 'ready');
  assert.equal(r.status, 0, `${r.stdout}${r.stderr}`);
  assert.match(r.stdout, /ready/);
  return prefix;
}

test('a new prefix shares the template\'s programs, not its registry', (t) => {
  const prefix = makePrefix(t);
  const dll = 'drive_c/windows/system32/kernel32.dll';
  const linked = (rel) => fs.statSync(path.join(prefix, rel)).ino === fs.statSync(path.join(template, rel)).ino;
  // Where the temporary folder lies on another file system, the prefix is
  // made on its own and shares nothing.
  if (fs.statSync(prefix).dev === fs.statSync(template).dev) assert.ok(linked(dll), `${dll} is not shared`);
  for (const rel of ['system.reg', 'user.reg', 'userdef.reg', '.update-timestamp']) assert.ok(!linked(rel), `${rel} is shared`);
  // The server's folder is the prefix's own.
  assert.ok(!fs.existsSync(path.join(template, 'wineserver')));
});

test('a prefix made by another wine gets files of its own before wine updates it', (t) => {
  const prefix = makePrefix(t);
  // Named relative to the working folder, as a person may name it.
  const relative = path.relative(h.root, prefix);
  assert.equal(wineRun(relative, '--stop').status, 0);
  // Wine updates a prefix whose stamp is not its own wine.inf's, writing into
  // the DLLs it copied in.
  fs.writeFileSync(path.join(prefix, '.update-timestamp'), '1000000000\r\n');
  const r = wineRun(relative, 'cmd', '/c', 'echo', 'updated');
  assert.match(r.stdout, /updated/);
  assert.notEqual(fs.readFileSync(path.join(prefix, '.update-timestamp'), 'latin1'), '1000000000\r\n', 'wine did not update the prefix');
  // Its files, without following the links to / and the home.
  const shared = [];
  const walk = (dir) => {
    for (const entry of fs.readdirSync(dir, { withFileTypes: true })) {
      const full = path.join(dir, entry.name);
      if (entry.isDirectory()) walk(full);
      else if (entry.isFile() && fs.statSync(full).nlink > 1) shared.push(full);
    }
  };
  walk(prefix);
  assert.deepEqual(shared.slice(0, 5), [], `${shared.length} files still shared with the template`);
});

// wineserver -k wakes a stopped server itself (it sends SIGCONT after its
// signal), so the server that does not end is a stand-in: a stopped process
// named wineserver in the server's folder, which -k does not reach, ended
// by the test afterwards.
test('wine-run --stop keeps a server that is still there and its folder, and ends once it is gone', async (t) => {
  const prefix = makePrefix(t);
  assert.equal(serversOf(prefix).length, 1);
  const folder = h.serverFolder(prefix);
  assert.ok(fs.existsSync(path.join(folder, 'socket')), folder);

  const fake = path.join(path.dirname(prefix), 'wineserver');
  fs.copyFileSync(spawnSync('sh', ['-c', 'command -v sleep'], { encoding: 'utf8' }).stdout.trim(), fake);
  fs.chmodSync(fake, 0o755);
  const stuck = spawn(fake, ['600'], { cwd: folder, stdio: 'ignore' });
  const gone = new Promise((resolve) => stuck.on('exit', () => resolve(true)));
  process.kill(stuck.pid, 'SIGSTOP');
  t.after(() => stuck.kill('SIGKILL'));
  const state = () => {
    try {
      return fs.readFileSync(`/proc/${stuck.pid}/status`, 'utf8').match(/^State:.*$/m)[0];
    } catch {
      return 'gone';
    }
  };
  try {
    const stopped = wineRun(prefix, '--stop');
    assert.equal(stopped.status, 1, `a server still there (${state()}) was reported as ended`);
    assert.ok(fs.existsSync(folder), 'the folder of a server still there was removed');
    assert.ok(fs.existsSync(path.join(prefix, 'system.reg')));
  } finally {
    process.kill(stuck.pid, 'SIGCONT');
    stuck.kill('SIGTERM');
  }
  assert.ok(await h.within(gone, 60000), 'the stand-in did not end');
  const r = wineRun(prefix, '--stop');
  assert.equal(r.status, 0, `${r.stdout}${r.stderr}`);
  assert.deepEqual(serversOf(prefix), []);
  assert.ok(!fs.existsSync(folder), `${folder} is left`);
});

test('a server ends by itself after its last program, keeping its desktop until then', async (t) => {
  const prefix = makePrefix(t, { HINTORA_WINESERVER_IDLE: '10' });
  const folder = h.serverFolder(prefix);
  // A program's entry whose process id now names another process (this
  // one, started at another time) keeps nothing.
  fs.writeFileSync(path.join(prefix, '.hintora-programs', `${process.pid}-1`), '');
  const running = () => h.processesWith([`WINEPREFIX=${prefix}`]);
  // Wine ends a desktop a second after its last program, and a program that
  // starts then can make no window.
  await h.sleep(3000);
  const desktop = running().some((p) => p.name === 'explorer.exe');
  if (serversOf(prefix).length) assert.ok(desktop, 'the desktop ended before its server');
  for (let i = 0; i < 1200 && (running().length || fs.existsSync(folder)); i++) await h.sleep(100);
  assert.deepEqual(running(), [], 'still running 120 s after the last program');
  assert.ok(!fs.existsSync(folder), `${folder} is left`);
  // A program that runs longer than the idle time keeps its server.
  const r = wineRun({ HINTORA_WINESERVER_IDLE: '2' }, prefix, 'cmd', '/c', 'ping -n 9 127.0.0.1 >nul & echo done');
  assert.match(r.stdout, /done/, `status ${r.status}: ${r.stderr}`);
});

// Whether the watcher of the prefix's server waits to open a FIFO.
function watcherWaits(prefix) {
  for (const pid of fs.readdirSync('/proc').filter((p) => /^\d+$/.test(p))) {
    try {
      const args = fs.readFileSync(`/proc/${pid}/cmdline`, 'utf8').split('\0');
      if (args.includes('--watch') && args.includes(prefix)) return /fifo|partner/.test(fs.readFileSync(`/proc/${pid}/wchan`, 'utf8'));
    } catch {}
  }
  return false;
}

// The watcher decides under the lock that every start takes, so a program
// that registers just before it has the lock keeps the server. The lock is
// made a FIFO here, whose opening the watcher waits in right after its last
// look found nothing; the program comes then (an entry of a process that has
// ended: it ran since that look).
test('a program that comes as the watcher takes the lock keeps its server', async (t) => {
  const prefix = makePrefix(t, { HINTORA_WINESERVER_IDLE: '2' });
  const [server] = serversOf(prefix);
  const lock = `${prefix}.ns.lock`;
  const entry = path.join(prefix, '.hintora-programs', `${process.pid}-1`);
  // A look at /proc can miss a process now and then: gone is gone twice.
  const seen = () => serversOf(prefix).some((s) => s.pid === server.pid);
  const alive = () => seen() || seen();
  // Whether the server is alive once done() holds (a minute at most).
  const until = async (done) => {
    for (let i = 0; i < 600 && alive() && !done(); i++) await h.sleep(100);
    return alive();
  };
  const open = () => fs.openSync(lock, fs.constants.O_RDONLY | fs.constants.O_NONBLOCK);
  fs.rmSync(lock, { force: true });
  assert.equal(spawnSync('mkfifo', [lock]).status, 0);
  try {
    assert.ok(await until(() => watcherWaits(prefix)), 'the server ended before its watcher took the lock');
    fs.writeFileSync(entry, '');
    fs.closeSync(open());
    // It looks again under the lock, takes the entry away and waits for the
    // lock once more after the idle time.
    assert.ok(await until(() => !fs.existsSync(entry)), 'the watcher ended the server although a program came as it took the lock');
    assert.ok(await until(() => watcherWaits(prefix)), 'the watcher ended the server after looking again');
  } finally {
    // Let through, it opens a plain file anew.
    const reader = open();
    fs.rmSync(lock);
    fs.closeSync(reader);
  }
  // A server that was seen gone and then again is looked for once more.
  assert.ok(!(await until(() => false)) || !(await until(() => false)), 'the server did not end once idle');
});

// Read through a pipe, a program's output goes through a file, which a
// wrapper killed outright cannot remove: it has no name from the start.
test('a wrapper killed while its program runs leaves no output file behind', async (t) => {
  const prefix = makePrefix(t);
  // A pipe as ctest's (node's own are sockets).
  const fifo = path.join(path.dirname(prefix), 'output');
  assert.equal(spawnSync('mkfifo', [fifo]).status, 0);
  const reader = spawn('cat', [fifo], { stdio: 'ignore' });
  const pipe = fs.openSync(fifo, 'w');
  const wrapper = spawn('cmake/wine-run', [prefix, 'cmd', '/c', 'ping -n 120 127.0.0.1 >nul'], { cwd: h.root, env, stdio: ['ignore', pipe, 'ignore'] });
  fs.closeSync(pipe);
  t.after(() => [wrapper, reader].forEach((p) => p.kill('SIGKILL')));
  const outputs = () => h.processesWith([`WINEPREFIX=${prefix}`]).map((p) => {
    try {
      return fs.statSync(`/proc/${p.pid}/fd/1`);
    } catch {
      return null;
    }
  }).filter((st) => st && st.isFile());
  let files = [];
  for (let i = 0; i < 1200 && !files.length; i++) {
    await h.sleep(100);
    files = outputs();
  }
  assert.notDeepEqual(files, [], 'the program did not start');
  process.kill(wrapper.pid, 'SIGKILL');
  assert.deepEqual([...files, ...outputs()].filter((st) => st.nlink).map((st) => st.ino), [], 'output files with a name');
});

test('a server of another sid root is named, with its root and what to do', (t) => {
  const prefix = makePrefix(t);
  const sidRoot = fs.realpathSync(process.env.HINTORA_WOW64_ROOT || '/var/cache/hintora/wow64-root');
  const other = path.join(path.dirname(prefix), 'other-root');
  fs.mkdirSync(other);
  for (const entry of fs.readdirSync(sidRoot)) fs.symlinkSync(path.join(sidRoot, entry), path.join(other, entry));
  const r = wineRun({ HINTORA_WOW64_ROOT: other }, prefix, 'cmd', '/c', 'exit');
  assert.equal(r.status, 127, r.stderr);
  assert.ok(r.stderr.includes(`server of ${prefix} runs under the sid root ${sidRoot}, not under ${fs.realpathSync(other)}`), r.stderr);
  assert.ok(r.stderr.includes(`HINTORA_WOW64_ROOT=${sidRoot} ${h.root}/cmake/wine-run ${prefix} --stop`), r.stderr);
});
