// One tab at a time: the tab that plays a game holds a Web Lock named after its play folder.
// Another tab of the game asks the player first; "Play here" tells the holder (over a
// BroadcastChannel) to store its files and stop, and takes the lock when it lets go (or takes
// it from a tab that does not answer). Without Web Locks, or where the browser refuses them (a
// sandboxed frame), every tab plays, each storing only its own changes: a refused lock is never
// taken for one that another tab holds.
import {root} from './config.js';
import {askToPlayHere} from './questions.js';

const lockName = 'kovarn ' + root;
const channel = openChannel();
let holding = false;
let releaseLock = null;
let onLost = () => {};

function openChannel() {
  try {
    return 'BroadcastChannel' in window ? new BroadcastChannel(lockName) : null;
  } catch (e) {
    return null;  // refused here, as the locks are
  }
}

function requestLock(options) {
  return new Promise((resolve, reject) => {
    navigator.locks.request(lockName, options, (lock) => {
      if (!lock) {
        resolve(false);
        return undefined;
      }
      holding = true;
      resolve(true);
      return new Promise((release) => {
        releaseLock = release;
      });
    }).catch((error) => {
      if (holding) lostGame();  // taken by a tab that wanted it and got no answer
      else reject(error);
    });
  });
}

// "held" once this tab holds the lock, "busy" when another tab held it all the while, "refused"
// when the browser gives no locks here.
function waitForLock(milliseconds) {
  const abort = new AbortController();
  const timer = setTimeout(() => abort.abort(), milliseconds);
  return requestLock({signal: abort.signal}).then(
      (got) => {
        clearTimeout(timer);
        return got ? 'held' : 'busy';
      },
      (error) => {
        clearTimeout(timer);
        return error && error.name === 'AbortError' ? 'busy' : 'refused';
      });
}

// Resolves once this tab may play the game; asked: the player has chosen to play here already.
export async function claimGame(asked) {
  if (holding || !('locks' in navigator)) return;
  // A tab just closed or reloaded may still hold it for a moment.
  if (!asked && await waitForLock(1000) !== 'busy') return;
  if (!asked) await askToPlayHere('This game is open in another tab.');
  if (channel) channel.postMessage({takeOver: true});
  if (await waitForLock(3000) !== 'busy') return;
  await requestLock({steal: true}).catch(() => {});
}

// Another tab asks for the game: giveUp (async) stops this one, after which the lock is let go.
export function onTakeOver(giveUp, lost) {
  onLost = lost;
  if (!channel) return;
  channel.onmessage = async (event) => {
    if (!event.data || !event.data.takeOver || !holding) return;
    await giveUp();
    holding = false;
    if (releaseLock) releaseLock();
    releaseLock = null;
  };
}

function lostGame() {
  holding = false;
  releaseLock = null;
  onLost();
}
