'use strict';
// The 32-bit probe and the way into the sid root in the environments people
// have: caches under /var, any home or none, XDG_CACHE_HOME elsewhere,
// TMPDIR set, CDPATH exported. Every probe here gives the kernel's own
// answer (the code-segment check, built here), or stops with wine's words
// when wine itself fails; a machine without 32-bit code tries the same
// through the 64-bit twin. Each probe has a cache folder of the test's own;
// they share one wine prefix (a link in each cache), made once here.
const test = require('node:test');
const assert = require('node:assert/strict');
const { spawn, spawnSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const h = require('./play-harness');

const root = path.resolve(__dirname, '..', '..');
const sidRoot = process.env.HINTORA_WOW64_ROOT || '/var/cache/hintora/wow64-root';
const wineRun = path.join(root, 'cmake', 'wine-run');
const wow64Exec = path.join(root, 'cmake', 'wow64-exec');
const uid = process.getuid();
// A probe makes or starts a prefix and runs two programs: minutes on a
// loaded machine, so these limits only catch a hang.
const limit = 600000;

const base = fs.mkdtempSync(path.join(os.tmpdir(), 'hintora-env-'));
const varBase = fs.mkdtempSync('/var/tmp/hintora-env-');
const prefix = path.join(base, 'prefix');
let serial = 0;
const fresh = (under) => fs.mkdtempSync(path.join(under, `c${serial++}-`));

// The environment without anything that picks a cache or a temporary folder.
// Where wine makes a prefix, its menu entries go to folders of the test's.
function env(extra) {
  const e = { ...process.env };
  for (const name of ['HOME', 'XDG_CACHE_HOME', 'HINTORA_PROBE_CACHE', 'TMPDIR', 'CDPATH']) delete e[name];
  return { ...e, XDG_CONFIG_HOME: path.join(base, 'config'), XDG_DATA_HOME: path.join(base, 'data'), ...extra };
}

function run(command, args, options) {
  const r = spawnSync(command, args, { encoding: 'utf8', timeout: limit, cwd: root, ...options });
  return { status: r.status, out: r.stdout, err: r.stderr, text: `status ${r.status}\n${r.stdout}${r.stderr}` };
}

// The probe as the commands run it, with cache folder `cache` already
// chosen by the test: the shared prefix is linked into it first.
function probe(cache, extra, options = {}) {
  fs.mkdirSync(cache, { recursive: true });
  fs.rmSync(path.join(cache, 'probe-wineprefix'), { force: true });
  fs.symlinkSync(prefix, path.join(cache, 'probe-wineprefix'));
  return run('sh', [options.script || 'scripts/probe-32bit.sh'], { env: env(extra), ...options });
}

// What the kernel says: 1 when it has the 32-bit user code segment.
let kernel32;
const expected = () => (kernel32 ? { status: 0, word: 'yes:' } : { status: 1, word: 'no:' });

function assertKernelAnswer(r, cache, what) {
  const { status, word } = expected();
  assert.equal(r.status, status, `${what}: ${r.text}`);
  const lines = r.out.split('\n').filter(Boolean);
  assert.equal(lines.length, 1, `${what}: one line: ${r.text}`);
  assert.ok(lines[0].startsWith(word), `${what}: ${r.text}`);
  const kept = fs.readFileSync(path.join(cache, 'probe-32bit.answer'), 'utf8');
  assert.equal(kept.split('\n')[1], lines[0], `${what}: the answer kept in ${cache}`);
}

// A folder of the user's own as the probe takes it in the temporary folder.
function privateFolder(tmp) {
  const folder = path.join(tmp, `hintora-${uid}`);
  fs.mkdirSync(folder, { mode: 0o700 });
  return folder;
}

test.before(() => {
  assert.ok(fs.existsSync(path.join(sidRoot, '.hintora-ready')), `no sid root at ${sidRoot} (scripts/setup.sh makes it)`);
  const segment = path.join(base, 'code-segment');
  const cc = run('cc', ['-o', segment, path.join(root, 'scripts', 'probe', 'code-segment.c')]);
  assert.equal(cc.status, 0, cc.text);
  kernel32 = run(segment, []).out.trim() === '1';
  // The prefix every probe here shares; TMPDIR unset as in the oldest way.
  const made = run(wineRun, [prefix, 'cmd', '/c', 'exit'], { env: env({ HOME: base }) });
  assert.equal(made.status, 0, made.text);
});

test.after(() => {
  run(wineRun, [prefix, '--stop'], { env: env({ HOME: base }) });
  fs.rmSync(base, { recursive: true, force: true });
  fs.rmSync(varBase, { recursive: true, force: true });
});

test('caches under /var, in a home under /var or none, and XDG_CACHE_HOME elsewhere give the kernel\'s answer', { timeout: 6 * limit }, () => {
  const own = fresh(varBase);
  assertKernelAnswer(probe(own, { HINTORA_PROBE_CACHE: own, HOME: base, TMPDIR: base }), own, 'HINTORA_PROBE_CACHE under /var/tmp');

  const home = fresh(varBase);
  const homeCache = path.join(home, '.cache', 'hintora');
  assertKernelAnswer(probe(homeCache, { HOME: home, TMPDIR: base }), homeCache, 'HOME under /var/tmp');

  const xdg = path.join(fresh(varBase), 'x');
  const xdgCache = path.join(xdg, 'hintora');
  assertKernelAnswer(probe(xdgCache, { HOME: base, XDG_CACHE_HOME: xdg, TMPDIR: base }), xdgCache, 'XDG_CACHE_HOME under /var/tmp');

  // No home of one's own: a private folder in the caller's temporary folder.
  for (const [what, home] of [['HOME=/', '/'], ['HOME unset', undefined]]) {
    const tmp = fresh(varBase);
    const cache = privateFolder(tmp);
    assertKernelAnswer(probe(cache, { TMPDIR: tmp, ...(home ? { HOME: home } : {}) }), cache, what);
  }
  // Made by the probe itself, with a prefix of its own.
  const missing = path.join(base, 'no-such-home');
  const tmp = fresh(varBase);
  const r = run('sh', ['scripts/probe-32bit.sh'], { env: env({ TMPDIR: tmp, HOME: missing }) });
  const cache = path.join(tmp, `hintora-${uid}`);
  assertKernelAnswer(r, cache, 'a HOME that does not exist');
  assert.equal(fs.statSync(cache).mode & 0o777, 0o700, 'the folder is private');
  assert.ok(!fs.existsSync(missing), 'a missing home is not made');
});

test('TMPDIR set to /tmp or to a folder of one\'s own, and CDPATH exported, change nothing', { timeout: 4 * limit }, () => {
  for (const tmp of ['/tmp', fresh(base)]) {
    const cache = fresh(base);
    assertKernelAnswer(probe(cache, { HINTORA_PROBE_CACHE: cache, HOME: base, TMPDIR: tmp }), cache, `TMPDIR=${tmp}`);
  }
  // Relative names, as the README's commands use them, are what CDPATH finds.
  const cdpath = { CDPATH: `.:${path.dirname(root)}:${root}`, HOME: base };
  const cache = fresh(base);
  assertKernelAnswer(probe(cache, { ...cdpath, HINTORA_PROBE_CACHE: cache }), cache, 'CDPATH exported');
  const twin = run('cmake/wine-run', [prefix, path.join(cache, 'probe-exit42-64.exe')], { env: env(cdpath) });
  assert.equal(twin.status, 42, `wine-run with CDPATH exported: ${twin.text}`);
});

test('a fault of ours stops the probe with what wine said and keeps no answer', { timeout: 6 * limit }, () => {
  // The prefix is no folder: wine runs nothing, 64-bit or 32-bit.
  const cache = fresh(varBase);
  fs.writeFileSync(path.join(cache, 'probe-wineprefix'), 'not a prefix');
  let r = run('sh', ['scripts/probe-32bit.sh'], { env: env({ HINTORA_PROBE_CACHE: cache, HOME: base }) });
  assert.equal(r.status, 2, r.text);
  assert.match(r.out, /^error: .*64-bit probe ended with status \d+ \(.*Not a directory.*\)\n$/, r.text);
  assert.ok(!fs.existsSync(path.join(cache, 'probe-32bit.answer')), 'a failure is not kept');
  // Mended, the next probe asks again.
  assertKernelAnswer(probe(cache, { HINTORA_PROBE_CACHE: cache, HOME: base }), cache, 'after the mend');

  // A toolchain of the test's own builds one probe as a program that ends with 1.
  const tools = fresh(base);
  const fails = path.join(tools, 'fails.c');
  fs.writeFileSync(fails, 'int main(void) { return 1; }\n');
  const wrap = (name) => {
    const real = run('sh', ['-c', `command -v ${name}`]).out.trim();
    const file = path.join(tools, name);
    fs.writeFileSync(file, `#!/bin/sh\nfor a do shift; case $a in *exit42.c) set -- "$@" '${fails}' ;; *) set -- "$@" "$a" ;; esac; done\nexec '${real}' "$@"\n`);
    fs.chmodSync(file, 0o755);
  };
  const broken = (name) => {
    fs.rmSync(path.join(tools, 'x86_64-w64-mingw32-gcc-posix'), { force: true });
    fs.rmSync(path.join(tools, 'i686-w64-mingw32-gcc-posix'), { force: true });
    wrap(name);
    const c = fresh(base);
    return { cache: c, r: probe(c, { HINTORA_PROBE_CACHE: c, HOME: base, PATH: `${tools}:${process.env.PATH}` }) };
  };
  // The twin fails: no answer at all, on any machine.
  ({ r } = broken('x86_64-w64-mingw32-gcc-posix'));
  assert.equal(r.status, 2, r.text);
  assert.match(r.out, /^error: .*64-bit probe ended with status 1 /, r.text);
  // Only the 32-bit program fails: "no" only where the kernel says so.
  const only32 = broken('i686-w64-mingw32-gcc-posix');
  if (kernel32) {
    assert.equal(only32.r.status, 2, only32.r.text);
    assert.match(only32.r.out, /^error: .*though this kernel runs 32-bit code: the 32-bit probe ended with status 1 /, only32.r.text);
    assert.ok(!fs.existsSync(path.join(only32.cache, 'probe-32bit.answer')), 'a failure is not kept');
  } else {
    assertKernelAnswer(only32.r, only32.cache, 'a 32-bit probe that fails where the kernel has no 32-bit code');
  }
});

test('a kept answer serves only this probe, of this user', { timeout: 8 * limit }, () => {
  // A copy of the probe and what it runs, changed below as a newer probe would be.
  const copy = fresh(base);
  for (const rel of ['scripts/probe-32bit.sh', 'scripts/probe/exit42.c', 'scripts/probe/code-segment.c', 'cmake/wow64-exec', 'cmake/wine-run']) {
    fs.mkdirSync(path.dirname(path.join(copy, rel)), { recursive: true });
    fs.copyFileSync(path.join(root, rel), path.join(copy, rel));
    fs.chmodSync(path.join(copy, rel), fs.statSync(path.join(root, rel)).mode);
  }
  const cache = fresh(base);
  const extra = { HINTORA_PROBE_CACHE: cache, HOME: base };
  assertKernelAnswer(probe(cache, extra, { cwd: copy }), cache, 'the copy');
  // A false answer under the same key is what the next probe tells...
  const answer = path.join(cache, 'probe-32bit.answer');
  const [key] = fs.readFileSync(answer, 'utf8').split('\n');
  const falseAnswer = kernel32 ? 'no: planted' : 'yes: planted';
  fs.writeFileSync(answer, `${key}\n${falseAnswer}\n`);
  assert.equal(probe(cache, extra, { cwd: copy }).out, `${falseAnswer}\n`, 'the kept answer is used');
  // ...but not once the probe has changed.
  fs.appendFileSync(path.join(copy, 'scripts/probe-32bit.sh'), '# another way of probing\n');
  assertKernelAnswer(probe(cache, extra, { cwd: copy }), cache, 'a changed probe');
  // Nor is a kept line that is no answer of the kernel's.
  fs.writeFileSync(answer, `${fs.readFileSync(answer, 'utf8').split('\n')[0]}\nerror: planted\n`);
  assertKernelAnswer(probe(cache, extra, { cwd: copy }), cache, 'a kept error line');

  // A folder in the temporary folder that another user could have made or
  // read, holding that false answer under the right key, is not used.
  const planted = (make) => {
    const tmp = fresh(base);
    const folder = path.join(tmp, `hintora-${uid}`);
    make(folder);
    fs.writeFileSync(path.join(folder, 'probe-32bit.answer'), `${fs.readFileSync(answer, 'utf8').split('\n')[0]}\n${falseAnswer}\n`);
    // The prefix link goes where the probe would put its one-off folder: it
    // makes its own, so only the answer is looked at.
    const r = run('sh', ['scripts/probe-32bit.sh'], { env: env({ TMPDIR: tmp, HOME: path.join(base, 'no-such-home') }), cwd: copy });
    const { status, word } = expected();
    assert.equal(r.status, status, r.text);
    assert.ok(r.out.startsWith(word), r.text);
    assert.equal(fs.readFileSync(path.join(folder, 'probe-32bit.answer'), 'utf8').split('\n')[1], falseAnswer, 'left alone');
  };
  planted((folder) => {
    fs.mkdirSync(folder);
    fs.chmodSync(folder, 0o755);
  });
  if (uid === 0) {
    planted((folder) => {
      privateFolder(path.dirname(folder));
      fs.chownSync(folder, 65534, 65534);
    });
  }
});

test('setup by an ordinary user without sudo says what is missing and the command to run as root, keeping the root it was given', () => {
  // Every command of the PATH but sudo; id says an ordinary user.
  const bin = fresh(base);
  for (const dir of process.env.PATH.split(':').filter((d) => fs.existsSync(d))) {
    for (const name of fs.readdirSync(dir).filter((n) => n !== 'sudo' && n !== 'id')) {
      try {
        fs.symlinkSync(path.join(dir, name), path.join(bin, name));
      } catch {}
    }
  }
  fs.writeFileSync(path.join(bin, 'id'), '#!/bin/sh\n[ "$1" = -u ] && echo 1000 || exec /usr/bin/id "$@"\n', { mode: 0o755 });
  const noRoot = path.join(base, 'no root');
  const r = run('sh', ['scripts/setup.sh'], { env: env({ HOME: base, PATH: bin, HINTORA_WOW64_ROOT: noRoot }) });
  assert.equal(r.status, 1, r.text);
  assert.match(r.out + r.err, new RegExp('^setup: the sid root that holds the wine is not made yet; that needs root, and there is no sudo\\. ' +
    `As root, run: HINTORA_WOW64_ROOT='${noRoot}' sh ('?)[^;']*/scripts/setup-wow64\\.sh\\1; then run this again as yourself\n$`), r.text);
});

// Stand-ins that make a sid root: debootstrap gives it apt-get, and
// wow64-exec, asked to install wine in it, the WoW64 wine's folder.
const wow64Folder = 'usr/lib/x86_64-linux-gnu/wine/i386-windows';
const bootstrap = 'mkdir -p "$3/usr/bin" && touch "$3/usr/bin/apt-get" && chmod +x "$3/usr/bin/apt-get"';
const wow64Standin = `#!/bin/sh\n[ "$3" = --system ] && mkdir -p "$2/${wow64Folder}" || echo "wine of a stand-in"\n`;

// Root in a checkout of another user's, as sudo or cron runs the commands
// there, in a copy whose probe, npm, cmake, ctest and run-play.sh are
// stand-ins that write into it and record whom they ran as: everything in
// it stays the owner's, who ran in their group, with a home of their own
// (one in build/ where the machine does not know the uid) and without root's
// private TMPDIR and XDG folders, after the sid root was made as root. An
// owner who cannot reach the checkout is named before anything runs. Root's
// own checkout (CI clones and runs as root) stays root's.
test('root in another user\'s checkout goes on as its owner, in its own as root', { skip: uid !== 0 && 'only root can give a checkout away', timeout: limit }, () => {
  const stand = (record, then = '') => `#!/bin/sh\necho "${record} $(id -u):$(id -g) \${HOME-none} $(env | grep -cE "^XDG_((CACHE|CONFIG|DATA|STATE)_HOME|RUNTIME_DIR)=")" >>"$PWD/who"\n${then}`;
  const files = {
    'scripts/probe-32bit.sh': 'echo "yes: a stand-in probe"',
    'scripts/check-images.js': '',
    'scripts/ctest-summary.js': '',
    'scripts/run-play.sh': stand('run-play', 'touch "$3/served"'),
    'sample/index.html': 'sample',
    'package-lock.json': '{}',
    // npm dies where it finds no home.
    'tools/npm': stand('npm', '[ -n "${HOME:-}" ] || getent passwd "$(id -u)" >/dev/null || exit 254\nmkdir -p node_modules && touch node_modules/.package-lock.json'),
    'tools/debootstrap': `#!/bin/sh\n${bootstrap}`,
    'cmake/wow64-exec': wow64Standin,
    'tools/cmake': stand('cmake', 'case $1 in --build) mkdir -p "$2/player" && touch "$2/player/play.exe" ;; *) touch "$4/CMakeCache.txt" ;; esac'),
    'tools/ctest': stand('ctest', 'echo "1/1 Test #1: js.a ....   Passed    0.10 sec"'),
  };
  const real = ['setup.sh', 'setup-wow64.sh', 'as-owner.sh', 'build.sh', 'test.sh', 'run.sh'].map((f) => `scripts/${f}`);
  // The copies lie where their owners can reach them.
  fs.chmodSync(varBase, 0o711);
  const known = spawnSync('getent', ['passwd', '1000'], { encoding: 'utf8' }).stdout.split(':');
  // Owner, the group and home they run with, and the XDG folders they see.
  const owners = [[0, `0:0 ${base} 5`], [4242, '4242:4242 BUILD/home 0']];
  if (known.length > 5) owners.push([1000, `1000:${known[3]} ${known[5]} 0`]);
  const xdg = Object.fromEntries(['CACHE_HOME', 'RUNTIME_DIR', 'STATE_HOME'].map((n) => [`XDG_${n}`, base]));
  for (const [owner, ran] of owners) {
    const copy = copyWith(real, { ...files }, varBase);
    assert.equal(run('chown', ['-R', `${owner}:${owner}`, copy]).status, 0);
    // A sid root not made yet, where the owner can see it once made.
    const sidFolder = fresh(varBase);
    fs.chmodSync(sidFolder, 0o755);
    const extra = { HOME: base, TMPDIR: base, PATH: `${copy}/tools:${process.env.PATH}`, HINTORA_WOW64_ROOT: path.join(sidFolder, 'root'), ...xdg };
    for (const command of ['setup', 'build', 'test', 'run']) {
      const r = run('sh', [`scripts/${command}.sh`], { cwd: copy, env: env(extra) });
      assert.equal(r.status, 0, `uid ${owner}: ${command}.sh: ${r.text}`);
      const said = new RegExp(`^${command}: this checkout is .*'s: going on as .*, so that everything in it stays theirs\n`);
      if (owner && command !== 'setup') assert.match(r.out, said, `uid ${owner}: ${command}.sh: ${r.text}`);
      if (!owner) assert.doesNotMatch(r.out, /this checkout is/, r.text);
    }
    assert.equal(fs.statSync(path.join(sidFolder, 'root', '.hintora-ready')).uid, 0, 'the sid root is root\'s');
    const who = fs.readFileSync(path.join(copy, 'who'), 'utf8');
    for (const name of ['npm', 'cmake', 'ctest', 'run-play']) assert.match(who, new RegExp(`^${name} `, 'm'), who);
    const expected = ran.replace('BUILD', path.join(copy, 'build'));
    assert.deepEqual(who.split('\n').filter((l) => l && l.split(' ').slice(1).join(' ') !== expected), [], `uid ${owner}`);
    const others = run('find', [copy, '!', '-uid', String(owner)]).out;
    assert.equal(others, '', `uid ${owner}: not the owner's`);
  }
  const closed = fresh(varBase);
  for (const [owner] of owners.filter(([o]) => o)) {
    const copy = copyWith(real, { ...files }, closed);
    assert.equal(run('chown', ['-R', `${owner}:${owner}`, copy]).status, 0);
    const name = owner === 4242 ? 'uid 4242' : known[0];
    for (const command of ['build', 'test', 'run']) {
      const r = run('sh', [`scripts/${command}.sh`], { cwd: copy, env: env({ HOME: base, PATH: `${copy}/tools:${process.env.PATH}` }) });
      assert.equal(r.status, 1, r.text);
      assert.equal(r.out + r.err, `${command}: this checkout is ${name}'s, and ${name} cannot reach or write ${copy}: ` +
        `run the command as ${name}, or move the checkout where ${name} can reach it\n`);
    }
    assert.deepEqual(['who', 'build', 'node_modules'].filter((f) => fs.existsSync(path.join(copy, f))), [], 'made in the checkout');
  }
});

test('wine is shown the machine\'s folders but the sid root\'s system ones, which stay unwritten', { timeout: limit }, () => {
  const inside = (args, extra = {}) => run(wow64Exec, args, { env: env({ HOME: base, ...extra }) });
  const own = fresh(varBase);
  fs.writeFileSync(path.join(own, 'file'), 'seen');
  const r = inside(['sh', '-c', 'cat "$1/file" && echo written >"$1/back" && echo "TMPDIR=${TMPDIR-none}"', 'x', own], { TMPDIR: base });
  assert.equal(r.out, 'seenTMPDIR=none\n', r.text);
  assert.equal(fs.readFileSync(path.join(own, 'back'), 'utf8'), 'written\n');

  // Without a home, the caller's own from the machine's passwd, not the one
  // the sid root's names for its root (where the machine knows the caller).
  const ownHome = run('getent', ['passwd', String(uid)]).out.split(':')[5];
  if (ownHome && fs.existsSync(ownHome)) {
    const homeless = run(wow64Exec, ['sh', '-c', 'echo "$HOME"'], { env: env() });
    assert.equal(homeless.out, `${ownHome}\n`, homeless.text);
  }

  const tries = inside(['sh', '-c', 'for d; do touch "$d/.hintora-write-test" 2>/dev/null && rm -f "$d/.hintora-write-test" && echo "$d"; done; true', 'x', '/usr', '/etc', '/usr/lib', sidRoot, path.join(sidRoot, 'var')]);
  assert.equal(tries.status, 0, tries.text);
  assert.equal(tries.out, '', `written into the sid root: ${tries.text}`);

  // A folder the sid root hides is named before anything starts: as the
  // prefix, as an argument, or where an argument's link leads.
  const marker = path.join(own, 'started');
  const hiddenPrefix = '/usr/local/hintora-hidden-prefix';
  const refused = [inside(['sh', '-c', 'touch "$1"', 'x', marker], { WINEPREFIX: hiddenPrefix })];
  refused.push(inside(['sh', '-c', 'touch "$1"', 'x', marker, hiddenPrefix]));
  const node = fs.realpathSync(process.execPath);
  if (/^\/usr\//.test(node) && !fs.existsSync(path.join(sidRoot, node))) {
    fs.symlinkSync(node, path.join(own, 'node'));
    refused.push(inside(['sh', '-c', 'touch "$1"', 'x', marker, path.join(own, 'node')]));
  }
  for (const r of refused) {
    assert.equal(r.status, 127, r.text);
    assert.match(r.err, /^wow64-exec: .*\/usr\/\S+ lies below \/usr,/, r.text);
  }
  assert.ok(!fs.existsSync(marker), 'nothing started');
});

test('a test program that ctest runs for a caller in Turkish gets the English texts it compares', { timeout: limit }, () => {
  const tests = JSON.parse(run('ctest', ['--test-dir', process.env.HINTORA_BUILD_DIR || 'build/win32', '--show-only=json-v1']).out).tests;
  const [command, ...args] = tests.find((t) => t.name === 'ServerTest.MissingFilesAndHiddenFiles').command;
  const r = run(command, args, { env: { ...process.env, LC_ALL: 'tr_TR.UTF-8' } });
  assert.equal(r.status, 0, r.text);
});

// A copy of the checkout with the real files named in `real` and the
// stand-ins of `files`, all executable.
function copyWith(real, files, under = base) {
  const copy = fresh(under);
  for (const rel of real) files[rel] = fs.readFileSync(path.join(root, rel));
  for (const [rel, text] of Object.entries(files)) {
    fs.mkdirSync(path.dirname(path.join(copy, rel)), { recursive: true });
    fs.writeFileSync(path.join(copy, rel), text, { mode: 0o755 });
  }
  return copy;
}

// A stand-in for a command of which two at once break each other: it logs
// each call's start and end and holds the call until another starts (at
// most 3 s), so that calls that do not take turns overlap in the log.
const recorder = (log, then = '') => `#!/bin/sh
echo start >>${log}; seen=$(grep -c start ${log}); n=0
while [ $n -lt 30 ] && [ "$(grep -c start ${log})" -eq "$seen" ]; do sleep 0.1; n=$((n + 1)); done
${then}
echo end >>${log}
`;
// The calls a recorder logged, and whether two of them overlapped.
function recorded(log) {
  const lines = fs.existsSync(log) ? fs.readFileSync(log, 'utf8').split('\n') : [];
  let open = 0;
  const overlap = lines.some((l) => (open += l === 'start' ? 1 : l === 'end' ? -1 : 0) > 1);
  return { calls: lines.filter((l) => l === 'start').length, overlap };
}

// Setups and builds started together in copies of the checkout whose tools
// are recorders: two setups and two builds in one checkout, whose
// node_modules a setup killed during npm ci left half made, and setups of
// two that miss a Debian package and two that miss only the sid root, which
// all share and is not made yet. cmake notes a lock it was handed. Then a
// setup KILLed during npm ci, whose node_modules folder is there already:
// the next one installs again.
test('setups and builds started together take turns, and a half-made node_modules is installed again', { timeout: limit }, () => {
  const [tools, logs] = [fresh(base), fresh(base)];
  for (const [name, text] of Object.entries({
    id: '#!/bin/sh\n[ "$1" = -u ] && echo 0 || exec /usr/bin/id "$@"\n',
    'dpkg-query': '#!/bin/sh\n[ -e missing ] && [ "$3" = xvfb ] && exit 1\necho "install ok installed"\n',
    npm: recorder('"$PWD/npm.log"', '[ ! -e hang ] || { touch started; sleep 60; }\nmkdir -p node_modules'),
    'apt-get': recorder(`'${logs}/apt-get.log'`),
    debootstrap: recorder(`'${logs}/debootstrap.log'`, bootstrap),
    cmake: recorder('"$PWD/cmake.log"', 'for f in /proc/$$/fd/*; do case $(readlink "$f") in *.lock) echo "$f" >>"$PWD/cmake.locks" ;; esac; done'),
  })) fs.writeFileSync(path.join(tools, name), text, { mode: 0o755 });
  const checkout = (extra) => copyWith(['scripts/setup.sh', 'scripts/setup-wow64.sh', 'scripts/as-owner.sh', 'scripts/build.sh'], {
    'scripts/probe-32bit.sh': 'echo "yes: a stand-in probe"',
    'cmake/wow64-exec': wow64Standin,
    'package-lock.json': '{}',
    ...extra,
  });
  const options = { env: env({ HOME: base, PATH: `${tools}:${process.env.PATH}`, HINTORA_WOW64_ROOT: path.join(fresh(base), 'root') }) };
  const halfMade = checkout({ 'node_modules/jsdom/package.json': '{}' });
  const installed = { 'node_modules/.hintora-installed': '' };
  const missing = { missing: '', ...installed };
  const r = run('sh', ['-c', 'for a do (cd "${a%:*}" && sh "scripts/${a##*:}.sh" || echo "$a: status $?") 2>&1 & done; wait', 'x',
    ...[halfMade, halfMade, checkout(missing), checkout(missing), checkout(installed), checkout(installed)].map((c) => `${c}:setup`), `${halfMade}:build`, `${halfMade}:build`],
  options);
  assert.doesNotMatch(r.out, /: status \d+$/m, r.text);
  assert.deepEqual(recorded(path.join(halfMade, 'npm.log')), { calls: 1, overlap: false }, `npm ci where node_modules was half made:\n${r.text}`);
  assert.equal(recorded(path.join(logs, 'apt-get.log')).overlap, false, `apt-get:\n${r.text}`);
  assert.deepEqual(recorded(path.join(logs, 'debootstrap.log')), { calls: 1, overlap: false }, `debootstrap:\n${r.text}`);
  assert.deepEqual(recorded(path.join(halfMade, 'cmake.log')), { calls: 4, overlap: false }, `cmake:\n${r.text}`);
  assert.ok(!fs.existsSync(path.join(halfMade, 'cmake.locks')), 'cmake was handed the build\'s lock');

  const killed = checkout({ 'node_modules/jsdom/package.json': '{}', hang: '' });
  const again = run('sh', ['-c', `setsid sh scripts/setup.sh & n=0
    while [ ! -e started ] && [ $n -lt 300 ]; do sleep 0.1; n=$((n + 1)); done
    kill -KILL -$! && rm hang && wait; sh scripts/setup.sh`], { ...options, cwd: killed });
  assert.equal(again.status, 0, again.text);
  assert.deepEqual(recorded(path.join(killed, 'npm.log')).calls, 2, `npm ci after a setup killed during it:\n${again.text}`);
});

// A sid root that debootstrap left half made, its proc, sys and /dev
// mounted in it, is made anew; a mount below it that is not debootstrap's
// stops setup-wow64 before it deletes anything. In namespaces of the test's
// own, where the test may mount.
test('a half-made sid root loses debootstrap\'s mounts and is made anew; another mount below it stops setup', { timeout: limit }, () => {
  const tools = fresh(base);
  fs.writeFileSync(path.join(tools, 'debootstrap'), `#!/bin/sh\n${bootstrap}\n`, { mode: 0o755 });
  const copy = copyWith(['scripts/setup-wow64.sh'], { 'scripts/probe-32bit.sh': 'echo "yes: a stand-in probe"', 'cmake/wow64-exec': wow64Standin });
  for (const [mounts, made] of [[['proc', 'sys', 'dev', 'dev/pts'], true], [['proc', 'home/shared'], false]]) {
    const sidRoot = path.join(fresh(base), 'root');
    fs.mkdirSync(sidRoot);
    fs.writeFileSync(path.join(sidRoot, 'half-made'), '');
    const r = run('unshare', ['--user', '--map-root-user', '--mount', 'sh', '-c', `cd "$0" || exit
      for m do mkdir -p "$m" && mount -t tmpfs half-made "$m" || exit; done
      sh scripts/setup-wow64.sh; echo "status $? with $(grep -c "^half-made " /proc/self/mounts) mounts"`,
    copy, ...mounts.map((m) => path.join(sidRoot, m))], { env: env({ HOME: base, PATH: `${tools}:${process.env.PATH}`, HINTORA_WOW64_ROOT: sidRoot }) });
    if (made) {
      assert.match(r.out, /^status 0 with 0 mounts$/m, r.text);
      assert.ok(fs.existsSync(path.join(sidRoot, '.hintora-ready')) && !fs.existsSync(path.join(sidRoot, 'half-made')), r.text);
    } else {
      assert.match(r.out, /^status 1 with \d mounts$/m, r.text);
      assert.equal(r.err, `setup-wow64: something is mounted below ${sidRoot}; unmount it first\n`, r.text);
      assert.ok(fs.existsSync(path.join(sidRoot, 'half-made')), 'the root was deleted');
    }
  }
});

// test.sh's setup, probe, build and checks as stand-ins.
const testStandins = {
  'scripts/setup.sh': '',
  'scripts/probe-32bit.sh': 'echo "yes: a stand-in probe"',
  'scripts/build.sh': 'mkdir -p build/win32',
  'scripts/check-images.js': '',
  'scripts/ctest-summary.js': '',
};

// build.sh and test.sh from cron's env -i: cmake (on an empty project) and
// the checks find their own files, which they look for through PATH.
test('build.sh and test.sh with an empty environment build and check', { timeout: limit }, () => {
  const copy = copyWith(['scripts/test.sh', 'scripts/build.sh', 'scripts/as-owner.sh'], {
    ...testStandins,
    'scripts/check-images.js': 'process.exit(process.env.PATH ? 0 : 3);',
    'CMakeLists.txt': 'cmake_minimum_required(VERSION 3.13)\nproject(empty NONE)\n',
    'cmake/mingw-i686.cmake': '',
  });
  for (const command of ['build', 'test']) {
    const r = run('env', ['-i', 'sh', `scripts/${command}.sh`], { cwd: copy });
    assert.equal(r.status, 0, `${command}.sh: ${r.text}`);
  }
});

// A killed run's lock names its tests' session, whose id may since name a
// session of something else's: the next test.sh ends only a session that
// carries the killed run's mark, and still removes that run's folder.
test('test.sh leaves alone a session that its lock names but that lacks the killed run\'s mark', { timeout: limit }, (t) => {
  const copy = copyWith(['scripts/test.sh', 'scripts/as-owner.sh'], {
    ...testStandins,
    'tools/ctest': '#!/bin/sh\n',
  });
  const other = Number(run('sh', ['-c', 'setsid sleep 600 </dev/null >/dev/null 2>&1 & echo $!']).out);
  t.after(() => process.kill(other, 'SIGKILL'));
  const left = fs.mkdtempSync(path.join(base, 'hintora-test-'));
  fs.mkdirSync(path.join(copy, 'build'));
  fs.writeFileSync(path.join(copy, 'build/.test.lock'), `${other} ${other} ${left}\n`);
  const r = run('sh', ['scripts/test.sh'], { cwd: copy, env: env({ HOME: base, PATH: `${copy}/tools:${process.env.PATH}`, HINTORA_TEST_BITS: '32' }) });
  assert.equal(r.status, 0, r.text);
  assert.ok(!fs.existsSync(left), `the killed run's folder is left:\n${r.text}`);
  assert.doesNotThrow(() => process.kill(other, 0), `the session was ended:\n${r.text}`);
});

// test.sh stopped by INT (to its group, as Ctrl+C sends it), TERM, or HUP
// with its output gone (a closed terminal), in a copy of the checkout whose
// setup, probe, build and ctest are stand-ins; that ctest runs wine programs
// in a prefix of the tree and in one of the temporary folder. Then test.sh
// killed outright, its ctest still running: the next run ends that and
// removes its folders, and at its own end stops the servers of the tree's
// prefixes, one started before the run among them, and kills what its
// tests left that carries its mark.
test('test.sh stopped halfway ends what its tests started and removes their folders', { timeout: 3 * limit }, async (t) => {
  const out = fresh(base);
  const copy = copyWith(['scripts/test.sh', 'scripts/as-owner.sh', 'cmake/wow64-exec', 'cmake/wine-run'], {
    ...testStandins,
    'tools/ctest': `#!/bin/sh\necho "$HINTORA_TEST_RUN" >"${out}/run"
if [ -e "${out}/stray" ]; then
  setsid sh -c 'trap "" TERM; sleep 900' </dev/null >/dev/null 2>&1 &
  exit 0
fi
for prefix in "$PWD/build/win32/wineprefix" "$(mktemp -d)/prefix"; do
  cmake/wine-run "$prefix" cmd /c exit && echo "$prefix" >>"${out}/prefixes"
  cmake/wine-run "$prefix" cmd /c "ping -n 1000 127.0.0.1 >nul" &
done
sleep 2 && touch "${out}/ready" && sleep 900`,
  });
  const template = path.join(path.dirname(h.prefix), '.wineprefix-template');
  // The stand-ins' tree, whichever the caller's run tests.
  const extra = { HOME: base, TMPDIR: fresh(base), PATH: `${copy}/tools:${process.env.PATH}`, HINTORA_WINEPREFIX_TEMPLATE: template, HINTORA_TEST_BITS: '32' };
  for (const [signal, code] of [['SIGINT', 130], ['SIGTERM', 143], ['SIGHUP', 129], ['SIGKILL']]) {
    for (const f of ['prefixes', 'ready']) fs.rmSync(path.join(out, f), { force: true });
    // A server of the tree that started before the run goes too.
    const before = path.join(copy, 'build/win32/wineprefix-before');
    if (signal === 'SIGINT') {
      t.after(() => run(wineRun, [before, '--stop'], { env: env(extra) }));
      const started = run(wineRun, [before, 'cmd', '/c', 'exit'], { env: env(extra) });
      assert.equal(started.status, 0, started.text);
    }
    const script = spawn('sh', ['-c', 'exec sh scripts/test.sh 2>&1'], { cwd: copy, detached: true, env: env(extra) });
    let text = '';
    script.stdout.on('data', (d) => (text += d));
    const exited = new Promise((resolve) => script.on('exit', (c, s) => resolve(c ?? s)));
    for (let i = 0; i < 2400 && !fs.existsSync(path.join(out, 'ready')); i++) await h.sleep(100);
    const mark = fs.readFileSync(path.join(out, 'run'), 'utf8').trim();
    const prefixes = fs.readFileSync(path.join(out, 'prefixes'), 'utf8').trim().split('\n');
    // What a round that fails leaves.
    t.after(() => {
      for (const p of prefixes) run(wineRun, [p, '--stop'], { env: env(extra) });
      for (const p of h.processesWith([`HINTORA_TEST_RUN=${mark}`])) run('kill', ['-KILL', String(p.pid)]);
    });
    const folders = [mark, ...prefixes.map((p) => h.serverFolder(p))];
    if (signal === 'SIGTERM') {
      // A second run in the checkout waits, and ending it while it waits
      // ends nothing of the first.
      const second = run('timeout', ['10', 'sh', 'scripts/test.sh'], { cwd: copy, env: env(extra) });
      assert.match(second.out, /^test: another run of the tests is going on in this checkout; waiting for it to end$/m, second.text);
      assert.notDeepEqual(h.processesWith([`WINEPREFIX=${prefixes[0]}`]), [], `the second run ended the first's:\n${second.text}`);
    }
    if (signal === 'SIGHUP') script.stdout.destroy();
    process.kill(signal === 'SIGINT' || signal === 'SIGKILL' ? -script.pid : script.pid, signal);
    const status = await h.within(exited, 120000);
    if (signal === 'SIGKILL') {
      // The tests go on in their session; the next run ends them, and at
      // its own end kills a process of its tests that TERM does not end.
      fs.writeFileSync(path.join(out, 'stray'), '');
      const next = run('sh', ['scripts/test.sh'], { cwd: copy, env: env(extra) });
      assert.equal(next.status, 0, next.text);
      assert.deepEqual(h.processesWith([`HINTORA_TEST_RUN=${mark}`]), [], `the killed run's tests:\n${next.text}`);
      assert.deepEqual(folders.filter((f) => fs.existsSync(f)), [], `the killed run's folders:\n${next.text}`);
      const nextMark = fs.readFileSync(path.join(out, 'run'), 'utf8').trim();
      t.after(() => h.processesWith([`HINTORA_TEST_RUN=${nextMark}`]).forEach((p) => run('kill', ['-KILL', String(p.pid)])));
      assert.deepEqual(h.processesWith([`HINTORA_TEST_RUN=${nextMark}`]), [], `what the next run's tests left:\n${next.text}`);
      continue;
    }
    assert.equal(status, code, `${signal}: test.sh ended with ${status ?? 'nothing in 120 s'}:\n${text}`);
    assert.deepEqual(h.processesWith([`HINTORA_TEST_RUN=${mark}`]), [], `${signal}: left running:\n${text}`);
    assert.deepEqual(folders.filter((f) => fs.existsSync(f)), [], `${signal}: left:\n${text}`);
    assert.deepEqual(h.processesWith([`WINEPREFIX=${before}`]), [], `${signal}: the server started before the run:\n${text}`);
    if (signal !== 'SIGHUP') assert.match(text, new RegExp(`^test: ${signal.slice(3)}: the tests were ended, the servers of 3 wine`, 'm'));
  }
});
