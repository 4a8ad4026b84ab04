// Storage: the kept folders' files (config.js's keptFolders: the savegames and the automatic
// savegame, or the editor's folder) in IndexedDB, one record a file as emscripten's IDBFS keeps
// them, so a folder kept by an earlier page is read. They are put into the program's memory
// file system before it starts. The program tells the page which of those files it wrote and
// removed (filesChanged); when it next waits, those are stored in one transaction. Files this
// tab never touched are never written, so what another tab stored stays. Records an earlier
// page kept of the game's own files (which come from its pack at every start) are removed.
import {isKept, mayBeKept, root} from './config.js';
import {program} from './program.js';
import {storageNotice} from './questions.js';

const STORE = 'FILE_DATA';
let db = null;               // the open database; null where nothing can be kept
let tried = false;
const written = new Set();   // paths written since the last store
const removed = new Set();   // paths removed since the last store
let pendingWrites = 0;
const whenStored = [];

function openDatabase() {
  return new Promise((resolve, reject) => {
    const request = indexedDB.open(root, 21);
    const timer = setTimeout(() => reject(new Error('IndexedDB does not answer')), 5000);
    request.onupgradeneeded = () => {
      const created = request.result;
      if (!created.objectStoreNames.contains(STORE)) {
        created.createObjectStore(STORE).createIndex('timestamp', 'timestamp', {unique: false});
      }
    };
    request.onsuccess = () => {
      clearTimeout(timer);
      resolve(request.result);
    };
    request.onerror = () => {
      clearTimeout(timer);
      reject(request.error);
    };
    request.onblocked = () => {
      clearTimeout(timer);
      reject(new Error('IndexedDB is blocked'));
    };
  });
}

// Opens the database once; where the browser refuses it, says that nothing will be kept.
export async function openStorage() {
  if (tried) return;
  tried = true;
  try {
    db = await openDatabase();
  } catch (error) {
    db = null;
    console.info('kovarn: no storage:', error);
    storageNotice('This browser does not let the page keep anything here, so nothing will be ' +
                  'kept once the page is closed. You can play, and download your savegames to ' +
                  'keep them.');
  }
}

export function canStore() {
  return db !== null;
}

// Puts the kept files into the memory file system FS, and removes the records of files that
// are not kept.
export function readKeptFiles(FS) {
  if (!db) return Promise.resolve();
  return new Promise((resolve, reject) => {
    const transaction = db.transaction(STORE, 'readwrite');
    const entries = [];
    const request = transaction.objectStore(STORE).openCursor();
    request.onsuccess = () => {
      const cursor = request.result;
      if (!cursor) return;
      const path = cursor.key;
      if (typeof path === 'string' && isKept(path)) entries.push([path, cursor.value]);
      else if (typeof path === 'string' && !mayBeKept(path)) cursor.delete();
      cursor.continue();
    };
    transaction.oncomplete = () => {
      for (const [path, entry] of entries) {
        if (!entry || !entry.contents || FS.isDir(entry.mode)) continue;
        const time = entry.timestamp instanceof Date ? entry.timestamp.getTime() : Date.now();
        FS.mkdirTree(path.replace(/\/[^/]*$/, ''));
        FS.writeFile(path, new Uint8Array(entry.contents));
        FS.utime(path, time, time);
      }
      resolve();
    };
    transaction.onerror = () => reject(transaction.error);
    transaction.onabort = () => reject(transaction.error);
  });
}

// The program wrote and removed these files (full paths) of the kept folders.
export function filesChanged(paths, gone) {
  for (const path of paths) {
    removed.delete(path);
    written.add(path);
  }
  for (const path of gone) {
    written.delete(path);
    removed.add(path);
  }
}

export function changesPending() {
  return written.size > 0 || removed.size > 0;
}

// Stores the files changed since the last store, read from the program's file system now.
export function store() {
  if (!program.module || !db || program.gaveUp || !changesPending()) return;
  const FS = program.module.FS;
  const puts = [];
  for (const path of written) {
    try {
      const stat = FS.stat(path);
      puts.push([path, {timestamp: stat.mtime, mode: stat.mode, contents: FS.readFile(path)}]);
    } catch (e) {
      removed.add(path);  // gone since it was written
    }
  }
  const deletes = [...removed];
  written.clear();
  removed.clear();
  let transaction;
  try {
    transaction = db.transaction(STORE, 'readwrite');
    const files = transaction.objectStore(STORE);
    for (const [path, entry] of puts) files.put(entry, path);
    for (const path of deletes) files.delete(path);
  } catch (error) {
    storageFailed(error);
    retry(puts, deletes);
    return;
  }
  ++pendingWrites;
  document.body.dataset.storing = 'yes';
  const done = () => {
    if (--pendingWrites === 0) {
      document.body.dataset.storing = 'no';
      for (const resolve of whenStored.splice(0)) resolve();
    }
  };
  transaction.oncomplete = () => {
    storageNotice('');
    done();
  };
  transaction.onabort = () => {
    storageFailed(transaction.error);
    retry(puts, deletes);
    done();
  };
}

// What failed to be stored is tried again at the next store, unless changed again since.
function retry(puts, deletes) {
  for (const [path] of puts) {
    if (!removed.has(path)) written.add(path);
  }
  for (const path of deletes) {
    if (!written.has(path)) removed.add(path);
  }
}

export function allStored() {
  if (pendingWrites === 0) return Promise.resolve();
  return new Promise((resolve) => whenStored.push(resolve));
}

export function storageFailed(error) {
  console.info('kovarn: not stored:', error);
  const why = error && error.name === 'QuotaExceededError' ? ': its storage for this site is full'
                                                            : '';
  storageNotice('Your progress could not be stored in this browser' + why + '. Download your ' +
                'savegames to keep them.');
}

// A new program starts with nothing to store.
export function forgetChanges() {
  written.clear();
  removed.clear();
}
