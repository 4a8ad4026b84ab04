// Files the player takes along and brings: the transcript, savegames (packed by the program,
// so they move between browsers), the editor's drawings; and the list of savegames.
import {byId, config, root, savesFolder} from './config.js';
import {UploadResult, program, withString} from './program.js';
import {askReplace, describe, say} from './questions.js';
import {focusPlay, focusScreen} from './screen.js';
import {filesChanged, store} from './storage.js';
import {transcriptParts} from './text-view.js';

const UPLOAD_LIMIT = 1024 * 1024;  // a savegame is a few kilobytes

function download(name, parts) {
  const link = document.createElement('a');
  link.href = URL.createObjectURL(new Blob(parts, {type: 'application/octet-stream'}));
  link.download = name;
  document.body.appendChild(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(link.href), 10000);
}

function listFolder(folder, suffix) {
  try {
    return program.module.FS.readdir(folder).filter((name) => name.endsWith(suffix) &&
                                                              name.length > suffix.length);
  } catch (e) {
    return [];
  }
}

let listed = null;      // the savegames' names in the list, joined
let listDue = true;     // the saves folder may have changed since the list was made

// The program wrote or removed files: the list is made again when it next waits if any of
// them is in the saves folder.
export function savesMayHaveChanged(paths) {
  const saves = savesFolder() + '/';
  if (paths.some((path) => path.startsWith(saves))) listDue = true;
}

// A new program: the list is made from its folder.
export function listAnew() {
  listDue = true;
}

// The savegames in the list, sorted; the list is rebuilt only when they changed.
export function refreshSavegames() {
  const list = byId('kovarn-savegames');
  if (!list || !program.module || !listDue) return;
  listDue = false;
  const names = listFolder(savesFolder(), '.sav').map((file) => file.slice(0, -4)).sort();
  const joined = names.join('\n');
  if (joined === listed) return;
  listed = joined;
  const chosen = list.value;
  list.textContent = '';
  for (const name of names) {
    const option = document.createElement('option');
    option.value = option.textContent = name;
    list.appendChild(option);
  }
  if (!names.length) {
    const none = document.createElement('option');
    none.value = '';
    none.textContent = 'None saved yet';
    list.appendChild(none);
  }
  if (names.includes(chosen)) list.value = chosen;
  byId('kovarn-download-save').disabled = names.length === 0;
}

function downloadSavegame() {
  const name = byId('kovarn-savegames').value;
  if (!name || !program.module) return;
  const out = '/savegame.pack';
  let written = 0;
  withString(savesFolder(), (saves) => withString(name, (named) => withString(out,
      (path) => { written = program.module._kovarn_web_pack_savegame(saves, named, path); })));
  if (!written) {
    say('The savegame ' + name + ' could not be read.', true);
    return;
  }
  download(config.game + '-' + name + '.kovarn-save', [program.module.FS.readFile(out)]);
  program.module.FS.unlink(out);
}

// Writes the uploaded pack through the program (as SAVE writes a savegame); returns the
// result and the name it gave.
function writeUpload(replace) {
  const module = program.module;
  const nameBuffer = module._malloc(256);
  try {
    const result = withString(savesFolder(), (saves) => withString('/upload.pack',
        (path) => module._kovarn_web_upload_savegame(saves, path, replace ? 1 : 0,
                                                     nameBuffer, 256)));
    return [result, module.UTF8ToString(nameBuffer)];
  } finally {
    module._free(nameBuffer);
  }
}

async function uploadSavegame(file) {
  if (file.size > UPLOAD_LIMIT) {
    say(file.name + ' is ' + (file.size / 1048576).toFixed(1) + ' MB: a savegame is at most ' +
        UPLOAD_LIMIT / 1048576 + ' MB, so this is none.', true);
    return;
  }
  const bytes = new Uint8Array(await file.arrayBuffer());
  if (!program.module) return;
  const module = program.module;
  module.FS.writeFile('/upload.pack', bytes);
  try {
    let [result, name] = writeUpload(false);
    if (result === UploadResult.exists) {
      if (!(await askReplace(name))) {
        say('The savegame ' + name + ' was left as it was.');
        return;
      }
      if (program.module !== module) return;
      [result, name] = writeUpload(true);
    }
    if (result === UploadResult.noSavegame) {
      say(file.name + ' is no kovarn savegame.', true);
    } else if (result === UploadResult.badName) {
      say('The savegame in ' + file.name + ' has a name that LOAD cannot find (LOAD upper-' +
          'cases the name typed and reads at most 8 characters' +
          (name ? ': typed after LOAD, it would look for ' + name : '') + '), so it was not ' +
          'taken.', true);
    } else if (result === UploadResult.notWritten) {
      say('The savegame ' + name + ' could not be written here.', true);
    } else {
      refreshSavegames();
      store();
      say('The savegame ' + name + ' is here: type LOAD ' + name + ' to play it.');
    }
  } finally {
    module.FS.unlink('/upload.pack');
  }
}

// The drawing saved last: the newest drawing file in the editor's folder.
function lastDrawing() {
  let newest = null;
  for (const name of listFolder(root, '.gfx')) {
    const time = program.module.FS.stat(root + '/' + name).mtime.getTime();
    if (!newest || time >= newest.time) newest = {name, time};
  }
  return newest && newest.name;
}

async function uploadDrawing(file) {
  const name = file.name.replace(/^.*[\\/]/, '');
  if (!/\.gfx$/i.test(name) || /[\x00-\x1f\x7f]/.test(name) || name.startsWith('.')) {
    say(file.name + ' is no drawing file (NAME.gfx).', true);
    return;
  }
  const stem = name.slice(0, -4);
  const path = root + '/' + stem + '.gfx';
  program.module.FS.writeFile(path, new Uint8Array(await file.arrayBuffer()));
  filesChanged([path], []);
  store();
  say('The drawing ' + stem + ' is here: restore it with I and the name ' + stem + '.');
}

// A button that opens its file input; the chosen file goes to upload.
function wireUpload(buttonId, inputId, upload) {
  const button = byId(buttonId);
  const input = byId(inputId);
  if (!button || !input) return;
  button.onclick = () => input.click();
  input.onchange = () => {
    const file = input.files[0];
    input.value = '';
    if (file && program.module) {
      upload(file).catch((error) => say('The upload failed: ' + describe(error), true))
          .finally(focusPlay);
    }
  };
}

export function wireFiles() {
  if (byId('kovarn-download-save')) {
    byId('kovarn-download-save').onclick = () => downloadSavegame();
  }
  wireUpload('kovarn-upload-save', 'kovarn-upload-save-file', uploadSavegame);
  wireUpload('kovarn-upload-drawing', 'kovarn-upload-drawing-file', uploadDrawing);
  if (byId('kovarn-download-drawing')) {
    byId('kovarn-download-drawing').onclick = () => {
      const name = program.module && lastDrawing();
      if (name) download(name, [program.module.FS.readFile(root + '/' + name)]);
      else say('No drawing has been saved yet (U saves one).', true);
      focusScreen();
    };
  }
  byId('kovarn-download-transcript').onclick = () => {
    download((config.game || config.program) + '-transcript.txt', transcriptParts());
  };
}
