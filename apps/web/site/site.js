// What every page of Zundrel Web shares: calls to the server, the session, and building the page.
// Texts from the server are put in the page as text (textContent), never as markup.
'use strict';

const Zundrel = (() => {
  let session = null;

  class CallError extends Error {
    constructor(status, message, body = null) {
      super(message);
      this.status = status;
      // What a refusal says beyond its message (a merge's conflicts), for the page that asked.
      this.body = body;
    }
  }

  async function answerOf(response) {
    let body = null;
    try {
      body = await response.json();
    } catch (ignored) {
      body = null;
    }
    if (response.status === 401) {
      notSignedIn();
      throw new CallError(401, (body && body.error) || 'Not signed in.');
    }
    if (!response.ok || (body && body.error)) {
      throw new CallError(response.status, (body && body.error) || `The server answered ${response.status}.`, body);
    }
    return body;
  }

  /// Reads `path` with the query `params`; the server's JSON, or a CallError with its message.
  async function read(path, params = {}) {
    const query = new URLSearchParams(params).toString();
    const response = await fetch(query ? `${path}?${query}` : path, {credentials: 'same-origin', cache: 'no-store'});
    return answerOf(response);
  }

  /// Sends a change: POST with the session's CSRF token, as JSON.
  async function change(path, body, csrf) {
    const token = csrf || (await currentSession()).csrf;
    const response = await fetch(path, {
      method: 'POST',
      credentials: 'same-origin',
      headers: {'Content-Type': 'application/json', 'X-CSRF-Token': token},
      body: JSON.stringify(body),
    });
    return answerOf(response);
  }

  async function currentSession() {
    if (!session) session = await read('/api/session');
    return session;
  }

  // The sign-in page on PostgreSQL; on SQLite, the page that says to open the start-up address.
  function notSignedIn() {
    window.location.assign('/sign-in');
  }

  /// An element `tag` with `attributes` (names of the page's own) and `text` as its text.
  function element(tag, attributes = {}, text = null) {
    const made = document.createElement(tag);
    for (const [name, value] of Object.entries(attributes)) {
      if (value === null || value === undefined || value === false) continue;
      made.setAttribute(name, value === true ? '' : String(value));
    }
    if (text !== null && text !== undefined) made.textContent = String(text);
    return made;
  }

  function say(text) {
    const status = document.getElementById('status');
    if (status) status.textContent = text;
  }

  /// Fills the bar of every page: repository, user, sign-out.
  async function showSession() {
    const current = await currentSession();
    document.getElementById('repository').textContent = current.repository;
    document.getElementById('user').textContent = current.user;
    const signOut = document.getElementById('sign-out');
    if (current.signOut) {
      signOut.hidden = false;
      signOut.addEventListener('click', async () => {
        try {
          await change('/api/sign-out', {});
        } finally {
          window.location.assign('/sign-in');
        }
      });
    }
    return current;
  }

  /// "2026-12-25T10:31:02.125Z" as the reader's local time, to the second.
  function shownTime(iso) {
    if (!iso) return '';
    const time = new Date(iso);
    if (Number.isNaN(time.getTime())) return iso;
    return time.toLocaleString(undefined, {dateStyle: 'medium', timeStyle: 'medium'});
  }

  return {CallError, read, change, currentSession, element, say, showSession, shownTime};
})();
