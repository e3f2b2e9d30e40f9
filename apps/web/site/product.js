// The product page: the tree of objects and aggregations, the parameter table with the
// product-wide filter, the chosen parameter's history with revert, and other sessions' commits
// brought in live.
'use strict';

(async () => {
  const root = new URLSearchParams(window.location.search).get('root') || '';
  const filter = document.getElementById('filter');
  const showAll = document.getElementById('show-all');
  const found = document.getElementById('found');
  const grid = document.getElementById('grid');
  const tree = document.getElementById('tree');
  const history = document.getElementById('history');
  const historyTitle = document.getElementById('history-title');
  const historyHint = document.getElementById('history-hint');
  let scope = root;
  let chosen = null;
  let revision = 0;
  let session = null;
  // Answers to an older keystroke are dropped: only the newest list is shown.
  let listNumber = 0;

  const productWide = () => filter.value.trim() !== '' || showAll.checked;
  const readRows = (from, count) =>
    Zundrel.read('/api/rows', {root, scope: productWide() ? '' : scope, filter: filter.value, from, count});

  const list = new RowList({
    grid,
    viewport: document.getElementById('viewport'),
    spacer: document.getElementById('spacer'),
    rows: document.getElementById('rows'),
    read: readRows,
    onChoose: (row) => showHistory(row.path, row.title),
    onCurrent: null,
  });

  function showRevision(number) {
    revision = number;
    document.getElementById('revision').textContent = `revision ${number}`;
  }

  /// Reads the list again from its first window (another scope or filter), or in place (a commit).
  async function reload(keepPlace = false) {
    const number = ++listNumber;
    grid.classList.toggle('product-wide', productWide());
    try {
      const answer = await readRows(0, list.window);
      if (number !== listNumber) return;
      list.reset(answer.total, answer.rows, keepPlace);
      showRevision(answer.revision);
      const words = filter.value.trim();
      found.textContent = words ? (answer.total === 1 ? 'one parameter found' : `${answer.total} parameters found`)
                                : `${answer.total} parameters`;
    } catch (error) {
      if (number === listNumber) Zundrel.say(error.message);
    }
  }

  // The tree: a node's children are read when it is first opened.
  function treeItem(node, level) {
    const item = Zundrel.element('li', {role: 'treeitem', 'aria-level': level, 'aria-selected': 'false', tabindex: -1});
    item.dataset.path = node.path;
    const toggle = Zundrel.element('span', {class: 'toggle', 'aria-hidden': 'true'});
    const label = Zundrel.element('span', {class: `label ${node.kind}`}, node.name);
    const count = Zundrel.element('span', {class: 'count', 'aria-label': `${node.parameters} parameters`},
                                  node.parameters ? `${node.parameters}` : '');
    const line = Zundrel.element('div', {class: 'line'});
    line.append(toggle, label, count);
    item.append(line);
    if (node.children) {
      item.setAttribute('aria-expanded', 'false');
      item.append(Zundrel.element('ul', {role: 'group'}));
    }
    return item;
  }

  async function expand(item, open) {
    if (!item.hasAttribute('aria-expanded')) return;
    item.setAttribute('aria-expanded', open ? 'true' : 'false');
    const group = item.querySelector(':scope > ul');
    if (!open || group.childElementCount > 0) return;
    try {
      const answer = await Zundrel.read('/api/tree', {root, path: item.dataset.path});
      const level = Number(item.getAttribute('aria-level')) + 1;
      for (const child of answer.children) group.append(treeItem(child, level));
    } catch (error) {
      Zundrel.say(error.message);
    }
  }

  function visibleItems() {
    return Array.from(tree.querySelectorAll('[role="treeitem"]')).filter((item) => {
      for (let parent = item.parentElement.closest('[role="treeitem"]'); parent;
           parent = parent.parentElement.closest('[role="treeitem"]')) {
        if (parent.getAttribute('aria-expanded') !== 'true') return false;
      }
      return true;
    });
  }

  function focusItem(item) {
    for (const other of tree.querySelectorAll('[tabindex="0"]')) other.tabIndex = -1;
    item.tabIndex = 0;
    item.focus();
  }

  function chooseHolder(item) {
    for (const other of tree.querySelectorAll('[aria-selected="true"]')) other.setAttribute('aria-selected', 'false');
    item.setAttribute('aria-selected', 'true');
    scope = item.dataset.path;
    if (!productWide()) reload();
  }

  tree.addEventListener('click', (event) => {
    const item = event.target.closest('[role="treeitem"]');
    if (!item) return;
    event.stopPropagation();
    focusItem(item);
    if (event.target.closest('.toggle')) expand(item, item.getAttribute('aria-expanded') !== 'true');
    else chooseHolder(item);
  });
  tree.addEventListener('keydown', (event) => {
    const item = event.target.closest('[role="treeitem"]');
    if (!item) return;
    const items = visibleItems();
    const at = items.indexOf(item);
    const open = item.getAttribute('aria-expanded');
    if (event.key === 'ArrowDown' && at + 1 < items.length) focusItem(items[at + 1]);
    else if (event.key === 'ArrowUp' && at > 0) focusItem(items[at - 1]);
    else if (event.key === 'ArrowRight' && open === 'false') expand(item, true);
    else if (event.key === 'ArrowRight' && open === 'true' && at + 1 < items.length) focusItem(items[at + 1]);
    else if (event.key === 'ArrowLeft' && open === 'true') expand(item, false);
    else if (event.key === 'ArrowLeft') {
      const parent = item.parentElement.closest('[role="treeitem"]');
      if (parent) focusItem(parent);
    } else if (event.key === 'Enter' || event.key === ' ') chooseHolder(item);
    else return;
    event.preventDefault();
  });

  // The history of the chosen parameter, newest first, each revision revertible.
  async function showHistory(path, title) {
    chosen = {path, title};
    historyTitle.textContent = `History of ${title || path}`;
    historyHint.textContent = path;
    try {
      const answer = await Zundrel.read('/api/history', {root, path});
      if (!chosen || chosen.path !== path) return;
      history.replaceChildren();
      if (answer.revisions.length === 0) {
        history.append(Zundrel.element('li', {class: 'none'}, 'No revision changed it since the import.'));
      }
      for (const entry of answer.revisions) history.append(historyEntry(entry));
    } catch (error) {
      Zundrel.say(error.message);
    }
  }

  function historyEntry(entry) {
    const item = Zundrel.element('li', {class: 'revision'});
    const head = Zundrel.element('p', {class: 'head'});
    head.append(Zundrel.element('strong', {}, `Revision ${entry.revision}`),
                Zundrel.element('span', {class: 'who'}, entry.author),
                Zundrel.element('time', {datetime: entry.time}, Zundrel.shownTime(entry.time)),
                Zundrel.element('span', {class: 'command'}, entry.command));
    const fields = Zundrel.element('ul', {class: 'fields'});
    for (const field of entry.fields) {
      const line = Zundrel.element('li');
      line.append(Zundrel.element('span', {class: 'field'}, `${field.field}: `),
                  Zundrel.element('span', {class: 'before'}, field.before),
                  Zundrel.element('span', {class: 'arrow', 'aria-label': 'became'}, ' → '),
                  Zundrel.element('span', {class: 'after'}, field.after));
      fields.append(line);
    }
    const revert = Zundrel.element('button', {type: 'button', class: 'revert'}, `Revert revision ${entry.revision}`);
    revert.addEventListener('click', () => revertRevision(entry.revision, revert));
    item.append(head, fields, revert);
    return item;
  }

  async function revertRevision(number, button) {
    button.disabled = true;
    try {
      const answer = await Zundrel.change('/api/revert', {root, revision: number}, session.csrf);
      Zundrel.say(answer.message);
    } catch (error) {
      Zundrel.say(error.message);
    } finally {
      button.disabled = false;
    }
  }

  // Other sessions' commits (and this one's reverts) come over the live channel.
  function listen(delay = 500) {
    const scheme = window.location.protocol === 'https:' ? 'wss' : 'ws';
    const query = new URLSearchParams({root, csrf: session.csrf});
    const socket = new WebSocket(`${scheme}://${window.location.host}/api/live?${query}`);
    socket.addEventListener('open', () => { delay = 500; document.body.dataset.live = 'on'; });
    socket.addEventListener('message', (event) => {
      const message = JSON.parse(event.data);
      if (message.type === 'revision') broughtIn(message);
      else if (message.type === 'trouble') Zundrel.say(message.error);
    });
    socket.addEventListener('close', (event) => {
      document.body.dataset.live = 'off';
      if (event.reason === 'the session has ended') {
        Zundrel.say('The session has ended: sign in again.');
        return;
      }
      window.setTimeout(() => listen(Math.min(delay * 2, 15000)), delay);
    });
  }

  function broughtIn(message) {
    showRevision(message.revision);
    const by = message.author ? ` by ${message.author}` : '';
    const what = message.command ? ` (${message.command})` : '';
    Zundrel.say(`Revision ${message.revision}${by}${what} brought in.`);
    reload(true);
    if (chosen) showHistory(chosen.path, chosen.title);
  }

  document.addEventListener('keydown', (event) => {
    if ((event.ctrlKey || event.metaKey) && event.key.toLowerCase() === 'f') {
      event.preventDefault();
      filter.focus();
      filter.select();
    }
  });
  filter.addEventListener('input', () => reload());
  filter.addEventListener('keydown', (event) => {
    if (event.key === 'Escape') {
      event.preventDefault();
      filter.value = '';
      reload();
    } else if (event.key === 'ArrowDown' || event.key === 'Enter') {
      event.preventDefault();
      grid.focus();
    }
  });
  showAll.addEventListener('change', () => reload());

  try {
    session = await Zundrel.showSession();
    if (!root) throw new Error('No product named: open one from the list of products.');
    const product = await Zundrel.read('/api/product', {root});
    document.title = `${product.name} · Zundrel`;
    document.getElementById('product-name').textContent = product.name;
    showRevision(product.revision);
    const top = treeItem(product.tree, 1);
    tree.append(top);
    top.tabIndex = 0;
    top.setAttribute('aria-selected', 'true');
    await expand(top, true);
    await reload();
    listen();
    grid.focus();
    Zundrel.say(`${product.name} at revision ${product.revision}: ${product.rows} parameters.`);
  } catch (error) {
    Zundrel.say(error.message);
  }
})();
