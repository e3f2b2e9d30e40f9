// The parameter table: a virtual list. Only the rows in sight exist in the page; the rest are read
// from the server in windows as the list scrolls, so that a product of a million parameters
// scrolls as smoothly as one of ten. A list taller than a browser lays out is scaled onto a
// shorter scroll range.
'use strict';

class RowList {
  /// `grid` holds `viewport` > `spacer` > `rows`; `read(from, count)` answers {total, rows}.
  constructor({grid, viewport, spacer, rows, read, onChoose, onCurrent}) {
    Object.assign(this, {grid, viewport, spacer, rowsBox: rows, read, onChoose, onCurrent});
    this.rowHeight = 28;
    this.window = 200;
    this.maxHeight = 4000000;
    this.total = 0;
    this.current = -1;
    this.cache = new Map();
    this.loading = new Map();
    this.generation = 0;
    this.pool = [];
    viewport.addEventListener('scroll', () => this.render());
    window.addEventListener('resize', () => this.render());
    grid.addEventListener('keydown', (event) => this.key(event));
    rows.addEventListener('click', (event) => {
      const row = event.target.closest('[data-row]');
      if (!row) return;
      this.setCurrent(Number(row.dataset.row));
      this.grid.focus();
      this.onChoose(this.rowAt(this.current));
    });
  }

  /// Starts over on another list (another scope, filter or revision): `total` rows, the first ones.
  reset(total, firstRows, keepPlace = false) {
    this.generation += 1;
    this.cache.clear();
    this.loading.clear();
    this.total = total;
    this.remember(0, firstRows || []);
    if (!keepPlace) {
      this.current = total > 0 ? 0 : -1;
      this.viewport.scrollTop = 0;
    } else if (this.current >= total) {
      this.current = total - 1;
    }
    this.grid.setAttribute('aria-rowcount', String(total + 1));
    this.spacer.style.height = `${Math.min(total * this.rowHeight, this.maxHeight)}px`;
    this.render();
  }

  rowAt(index) {
    const window = this.cache.get(Math.floor(index / this.window) * this.window);
    return window ? window[index % this.window] || null : null;
  }

  remember(from, rows) {
    for (let at = 0; at < rows.length; at += 1) {
      const index = from + at;
      const start = Math.floor(index / this.window) * this.window;
      if (!this.cache.has(start)) this.cache.set(start, []);
      this.cache.get(start)[index - start] = rows[at];
    }
    // A few screens' worth is kept; windows far away are read again when they come back.
    while (this.cache.size > 40) this.cache.delete(this.cache.keys().next().value);
  }

  /// Where the list stands: the first row in sight and how far it is scrolled past its top.
  place() {
    const height = this.viewport.clientHeight;
    const full = this.total * this.rowHeight;
    const shown = Math.min(full, this.maxHeight);
    const scale = shown > height ? (full - height) / (shown - height) : 1;
    const top = Math.max(0, this.viewport.scrollTop * scale);
    const first = Math.min(Math.floor(top / this.rowHeight), Math.max(0, this.total - 1));
    return {first, offset: top - first * this.rowHeight, visible: Math.ceil(height / this.rowHeight) + 1, scale};
  }

  render() {
    const {first, offset, visible} = this.place();
    const last = Math.min(this.total, first + visible);
    this.rowsBox.style.transform = `translateY(${this.viewport.scrollTop - offset}px)`;
    while (this.pool.length < last - first) this.pool.push(this.makeRow());
    for (let slot = 0; slot < this.pool.length; slot += 1) {
      const element = this.pool[slot];
      const index = first + slot;
      if (index >= last) {
        element.hidden = true;
        continue;
      }
      element.hidden = false;
      this.fill(element, index, this.rowAt(index));
    }
    this.fetch(first, last);
    const active = this.current >= first && this.current < last ? `row-${this.current}` : null;
    if (active) this.grid.setAttribute('aria-activedescendant', active);
    else this.grid.removeAttribute('aria-activedescendant');
  }

  makeRow() {
    const row = Zundrel.element('div', {role: 'row', class: 'row'});
    for (const name of ['object', 'id', 'title', 'value', 'role', 'limits', 'publication'])
      row.append(Zundrel.element('span', {role: 'gridcell', class: `c-${name}`}));
    this.rowsBox.append(row);
    return row;
  }

  fill(element, index, row) {
    element.id = `row-${index}`;
    element.dataset.row = String(index);
    element.setAttribute('aria-rowindex', String(index + 2));
    element.setAttribute('aria-selected', index === this.current ? 'true' : 'false');
    element.classList.toggle('current', index === this.current);
    element.classList.toggle('pending', !row);
    const cells = element.children;
    const texts = row ? [row.holder, row.id, row.title, row.value, row.role, row.limits, row.publication]
                      : ['', '', '…', '', '', '', ''];
    for (let at = 0; at < cells.length; at += 1) {
      if (cells[at].textContent !== texts[at]) cells[at].textContent = texts[at];
    }
    if (row) element.title = row.path;
  }

  /// Reads the windows that rows [first, last) lie in and the cache lacks.
  fetch(first, last) {
    if (this.total === 0) return;
    const generation = this.generation;
    for (let start = Math.floor(first / this.window) * this.window; start < last; start += this.window) {
      if (this.cache.has(start) || this.loading.has(start)) continue;
      this.loading.set(start, true);
      this.read(start, this.window).then((answer) => {
        if (generation !== this.generation) return;
        this.loading.delete(start);
        this.remember(answer.from, answer.rows);
        this.render();
      }, (error) => {
        if (generation !== this.generation) return;
        this.loading.delete(start);
        Zundrel.say(error.message);
      });
    }
  }

  setCurrent(index) {
    if (this.total === 0) return;
    this.current = Math.max(0, Math.min(this.total - 1, index));
    this.scrollIntoView(this.current);
    this.render();
    if (this.onCurrent) this.onCurrent(this.rowAt(this.current));
  }

  scrollIntoView(index) {
    const {first, visible, scale} = this.place();
    const inSight = Math.max(1, visible - 2);
    if (index >= first && index < first + inSight) return;
    const wanted = index < first ? index : index - inSight + 1;
    this.viewport.scrollTop = (wanted * this.rowHeight) / scale;
  }

  /// The studio's keys: arrows, Page Up and Down, Home and End (with Ctrl), Enter to choose.
  key(event) {
    const {visible} = this.place();
    const moves = {
      ArrowDown: this.current + 1,
      ArrowUp: this.current - 1,
      PageDown: this.current + visible - 2,
      PageUp: this.current - visible + 2,
      Home: event.ctrlKey ? 0 : null,
      End: event.ctrlKey ? this.total - 1 : null,
    };
    if (event.key in moves && moves[event.key] !== null) {
      event.preventDefault();
      this.setCurrent(moves[event.key]);
    } else if (event.key === 'Enter' && this.current >= 0) {
      event.preventDefault();
      const row = this.rowAt(this.current);
      if (row) this.onChoose(row);
    }
  }

  /// The row now current, once its window is read (null when there is none).
  async currentRow() {
    if (this.current < 0) return null;
    const known = this.rowAt(this.current);
    if (known) return known;
    const answer = await this.read(this.current, 1);
    return answer.rows[0] || null;
  }
}
