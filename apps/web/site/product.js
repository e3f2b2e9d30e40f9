// The product page: the tree of objects and aggregations, the parameter table with the
// product-wide filter, the chosen parameter's history with revert, other sessions' commits
// brought in live, and the module's commands (Edit, Publish, Move Up and Down, Sort by Title) run
// on the server over the live channel, their panels drawn in the page (ModulePanels).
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
  const notice = document.getElementById('notice');
  // The live channel, and the answers it owes to what the page sent, by request number.
  let socket = null;
  let request = 0;
  const pending = new Map();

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

  // What the head changed since a version, a branch or a revision: read only, every text as text.
  const compareForm = document.getElementById('compare-form');
  const compareWith = document.getElementById('compare-with');
  const compareResult = document.getElementById('compare-result');
  compareForm.addEventListener('submit', async (event) => {
    event.preventDefault();
    const other = compareWith.value.trim();
    if (!other) return;
    try {
      showDifference(await Zundrel.read('/api/compare', {root, with: other}));
    } catch (error) {
      compareResult.replaceChildren(Zundrel.element('p', {class: 'none'}, error.message));
    }
  });

  function showDifference(difference) {
    const parts = [Zundrel.element('p', {class: 'head'}, `${difference.from} → ${difference.to}`)];
    if (difference.equal) parts.push(Zundrel.element('p', {class: 'none'}, 'No difference.'));
    const list = Zundrel.element('ul', {class: 'differences'});
    for (const [key, label] of [['added', 'added'], ['removed', 'removed']]) {
      for (const node of difference[key] || [])
        list.append(Zundrel.element('li', {class: key}, `${node.path} ${label}`));
    }
    for (const node of difference.changed || []) {
      const item = Zundrel.element('li', {class: 'changed'});
      item.append(Zundrel.element('span', {class: 'path'}, node.path));
      const fields = Zundrel.element('ul', {class: 'fields'});
      for (const field of node.fields) {
        const line = Zundrel.element('li');
        line.append(Zundrel.element('span', {class: 'field'}, `${field.field}: `),
                    Zundrel.element('span', {class: 'before'}, field.oldShown),
                    Zundrel.element('span', {class: 'arrow', 'aria-label': 'became'}, ' → '),
                    Zundrel.element('span', {class: 'after'}, field.newShown));
        fields.append(line);
      }
      item.append(fields);
      list.append(item);
    }
    for (const order of difference.orders || [])
      list.append(Zundrel.element('li', {class: 'order'}, `${order.owner}: ${order.field} changed`));
    if (difference.publications) list.append(Zundrel.element('li', {class: 'order'}, 'publications changed'));
    parts.push(list);
    compareResult.replaceChildren(...parts);
  }

  // A merge is tried as asked; with conflicts left the repository writes nothing and they are listed,
  // each decided ours or theirs here, and the next try sends those choices with the head they were
  // made against, so that a commit in between is reviewed again rather than merged blind.
  const mergeForm = document.getElementById('merge-form');
  const mergeSource = document.getElementById('merge-source');
  const mergeInto = document.getElementById('merge-into');
  const mergeButton = document.getElementById('merge');
  const mergeResult = document.getElementById('merge-result');
  let review = null;
  for (const input of [mergeSource, mergeInto]) input.addEventListener('input', () => { review = null; });
  mergeForm.addEventListener('submit', async (event) => {
    event.preventDefault();
    const source = mergeSource.value.trim();
    if (!source) return;
    const request = {root, source, into: mergeInto.value.trim()};
    if (review) {
      request.head = review.head;
      request.take = review.conflicts.filter((conflict) => conflict.choice.value)
        .map((conflict) => ({side: conflict.choice.value, path: conflict.path, field: conflict.field}));
    }
    mergeButton.disabled = true;
    try {
      const answer = await Zundrel.change('/api/merge', request, session.csrf);
      review = null;
      showMerge(answer, answer.message);
    } catch (error) {
      review = null;
      if (error.body && Array.isArray(error.body.conflicts) && error.body.conflicts.length) {
        showMerge(error.body, error.message);
        review = {head: error.body.head, conflicts: reviewConflicts(error.body)};
      } else {
        mergeResult.replaceChildren(Zundrel.element('p', {class: 'none'}, error.message));
      }
    } finally {
      mergeButton.disabled = false;
    }
  });

  function sideText(value, by) {
    return by ? `${value} (${by.author}, ${Zundrel.shownTime(by.time)}, revision ${by.revision})` : value;
  }

  function conflictItem(conflict, decided) {
    const item = Zundrel.element('li', {class: decided ? 'resolved' : 'conflict'});
    item.append(Zundrel.element('span', {class: 'path'}, conflict.path || '(settings)'),
                Zundrel.element('span', {class: 'field'}, conflict.field ? ` ${conflict.field}` : ' (the node)'));
    if (conflict.reason) item.append(Zundrel.element('p', {class: 'reason'}, conflict.reason));
    const sides = Zundrel.element('ul', {class: 'fields'});
    sides.append(Zundrel.element('li', {class: 'ancestor'}, `ancestor: ${conflict.ancestorShown}`),
                 Zundrel.element('li', {class: 'ours'}, `ours: ${sideText(conflict.oursShown, conflict.oursBy)}`),
                 Zundrel.element('li', {class: 'theirs'},
                                 `theirs: ${sideText(conflict.theirsShown, conflict.theirsBy)}`));
    item.append(sides);
    if (decided) item.append(Zundrel.element('p', {class: 'taken'}, `took ${conflict.taken}`));
    return item;
  }

  function showMerge(outcome, message) {
    const parts = [Zundrel.element('p', {class: 'head'}, message || '')];
    const list = Zundrel.element('ul', {class: 'conflicts'});
    for (const conflict of outcome.conflicts || []) list.append(conflictItem(conflict, false));
    for (const conflict of outcome.resolved || []) list.append(conflictItem(conflict, true));
    parts.push(list);
    mergeResult.replaceChildren(...parts);
  }

  // A choice of ours or theirs beside each conflict listed, one field of one path.
  function reviewConflicts(outcome) {
    const items = mergeResult.querySelectorAll('li.conflict');
    return (outcome.conflicts || []).map((conflict, at) => {
      const choice = Zundrel.element('select', {class: 'take', 'aria-label': `Take for ${conflict.path} ${conflict.field}`});
      choice.append(Zundrel.element('option', {value: ''}, 'Decide…'),
                    Zundrel.element('option', {value: 'ours'}, 'Take ours'),
                    Zundrel.element('option', {value: 'theirs'}, 'Take theirs'));
      items[at].append(choice);
      return {path: conflict.path, field: conflict.field, choice};
    });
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

  // Other sessions' commits (and this one's reverts) come over the live channel; so do the answers
  // to the module's commands and the panel's events that the page sends over it.
  function listen(delay = 500) {
    const scheme = window.location.protocol === 'https:' ? 'wss' : 'ws';
    const query = new URLSearchParams({root, csrf: session.csrf});
    const channel = new WebSocket(`${scheme}://${window.location.host}/api/live?${query}`);
    socket = channel;
    channel.addEventListener('open', () => { delay = 500; document.body.dataset.live = 'on'; });
    channel.addEventListener('message', (event) => {
      const message = JSON.parse(event.data);
      const waiting = message.request !== undefined && message.request !== null && pending.get(message.request);
      if (waiting) {
        pending.delete(message.request);
        if (message.error) waiting.reject(new Error(message.error));
        else waiting.resolve(message);
      } else if (message.type === 'revision') broughtIn(message);
      else if (message.type === 'trouble') Zundrel.say(message.error);
    });
    channel.addEventListener('close', (event) => {
      document.body.dataset.live = 'off';
      socket = null;
      // The server ends a page's command with its channel: what was open of it is gone.
      for (const waiting of pending.values()) waiting.reject(new Error('The connection to the server was lost.'));
      pending.clear();
      if (panels.open) {
        for (const id of Array.from(panels.frames.keys())) panels.close(id);
        tell(['The connection to the server was lost: the panel was closed and nothing of it was committed.']);
      }
      if (event.reason === 'the session has ended') {
        Zundrel.say('The session has ended: sign in again.');
        return;
      }
      window.setTimeout(() => listen(Math.min(delay * 2, 15000)), delay);
    });
  }

  /// Sends `message` over the live channel; resolves with the server's answer to it.
  function ask(message) {
    if (!socket || socket.readyState !== WebSocket.OPEN) {
      return Promise.reject(new Error('Not connected to the server yet: try again in a moment.'));
    }
    request += 1;
    const number = request;
    return new Promise((resolve, reject) => {
      pending.set(number, {resolve, reject});
      socket.send(JSON.stringify({...message, request: number}));
    });
  }

  /// Shows `lines` where the page's problems and the module's messages show; none clears it.
  function tell(lines) {
    notice.replaceChildren(...lines.map((line) => Zundrel.element('p', {}, line)));
  }

  /// What the module's answer says beyond its panel: a step refused, a commit made or refused,
  /// the message boxes, and warnings once no panel is left to show them.
  function answered(answer) {
    const lines = [];
    for (const step of answer.steps || []) if (step.refused) lines.push(step.refused);
    const changes = answer.panel || {};
    for (const message of changes.messages || []) lines.push(message.title ? `${message.title}: ${message.text}` : message.text);
    if (!panels.open) for (const warning of changes.warnings || []) lines.push(warning.text);
    const settled = answer.settled;
    if (settled && settled.result === 'committed') {
      const subject = settled.subject || {};
      const before = subject.before ? subject.before.value : '';
      const after = subject.after ? subject.after.value : '';
      const change = subject.path && before !== after ? `: ${subject.path} ${before} → ${after}` : '';
      Zundrel.say(settled.revision ? `Revision ${settled.revision} committed (${settled.command})${change}.`
                                   : `Nothing to commit: the repository holds it so already.`);
    } else if (settled) {
      lines.push(settled.message);
    }
    tell(lines);
  }

  const panels = new ModulePanels({
    send: (commands) => ask({type: 'run', commands}),
    onAnswer: answered,
  });

  /// Runs a command of the module on the current parameter.
  async function onCurrent(what) {
    if (panels.open) return;
    const row = await list.currentRow();
    if (!row) {
      Zundrel.say('Choose a parameter first.');
      return;
    }
    try {
      if (what === 'up' || what === 'down') {
        answered(await ask({type: 'move', path: row.path, up: what === 'up'}));
        return;
      }
      const commands = {edit: [['edit']], publish: [['publish']], sort: [['reorder', 'auto', 'Title']]}[what];
      const answer = await panels.run([['select', row.path], ...commands]);
      if (what === 'edit' && !answer.running && !answer.settled && !(answer.steps || []).some((step) => step.refused)) {
        tell([`${row.path} has no edit command.`]);
      }
    } catch (error) {
      tell([error.message]);
    }
  }

  async function saveJournal() {
    try {
      const answer = await ask({type: 'journal'});
      const file = new Blob([answer.text], {type: 'text/plain'});
      const link = Zundrel.element('a', {href: URL.createObjectURL(file), download: `${root}.zjl`});
      document.body.append(link);
      link.click();
      link.remove();
      URL.revokeObjectURL(link.href);
    } catch (error) {
      tell([error.message]);
    }
  }

  document.getElementById('edit').addEventListener('click', () => onCurrent('edit'));
  document.getElementById('publish').addEventListener('click', () => onCurrent('publish'));
  document.getElementById('move-up').addEventListener('click', () => onCurrent('up'));
  document.getElementById('move-down').addEventListener('click', () => onCurrent('down'));
  document.getElementById('sort').addEventListener('click', () => onCurrent('sort'));
  document.getElementById('journal').addEventListener('click', saveJournal);
  // The module's panels speak the language chosen from the next one on, from the same catalogs.
  const language = document.getElementById('language');
  language.addEventListener('change', () => {
    panels.run([['locale', language.value]]).catch((error) => tell([error.message]));
  });
  document.getElementById('rows').addEventListener('dblclick', () => onCurrent('edit'));
  grid.addEventListener('keydown', (event) => {
    const key = event.key.toLowerCase();
    const what = (event.ctrlKey || event.metaKey) && key === 'e' ? 'edit'
               : (event.ctrlKey || event.metaKey) && key === 'p' ? 'publish'
               : event.key === 'F2' ? 'edit'
               : event.altKey && event.key === 'ArrowUp' ? 'up'
               : event.altKey && event.key === 'ArrowDown' ? 'down' : null;
    if (!what) return;
    event.preventDefault();
    event.stopImmediatePropagation();
    onCurrent(what);
  }, {capture: true});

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
    if (session.locale === 'fr') language.value = 'fr';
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
