// The page's settings and places: the program it runs (kovarn, or kovarn-gfx on the drawing
// editor's page), the game and its pack as publishing filled them in, the play folder, and the
// folders of it that the page keeps in the browser's storage.

export const config = JSON.parse(document.getElementById('kovarn-config').textContent);
export const isEditor = config.program === 'kovarn-gfx';

export function byId(id) {
  return document.getElementById(id);
}

// The folder the program plays in: one per page address, so two games published on one site
// keep their own files and savegames (IndexedDB is kept per site, one database per folder).
const folderOfPage = decodeURIComponent(location.pathname.replace(/[^/]*$/, ''));
export const root = '/' + config.program + folderOfPage.replace(/\/+$/, '');

export function gameFolder() {
  return root + '/' + config.game;
}

export function savesFolder() {
  return gameFolder() + '/saves';
}

// The automatic savegame's record, below the game's folder, beside its saves folder.
export function autosaveFile() {
  return gameFolder() + '/autosave/game.sav';
}

// The folders kept in the browser: the player's savegames and the automatic savegame (the
// game's own files come from its pack at every start), or the editor's whole folder.
export function keptFolders() {
  return isEditor ? [root] : [savesFolder(), gameFolder() + '/autosave'];
}

export function isKept(path) {
  return keptFolders().some((folder) => path === folder || path.startsWith(folder + '/'));
}

// A record that a page of this address may keep: any game's savegames or automatic savegame
// (another game may have been published at the same address), or any of the editor's files.
export function mayBeKept(path) {
  if (path === root) return true;
  if (!path.startsWith(root + '/')) return true;  // not the play folder's: left alone
  if (isEditor) return true;
  return /^[^/]+\/(saves|autosave)(\/|$)/.test(path.slice(root.length + 1));
}
