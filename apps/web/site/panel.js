// The module's panels, drawn in the page from what the server's UI model says of them: each frame a
// modal dialog with the style's groups and rows, the module's own names, texts, tips and states, and
// then kept in step with what changed. What the user does on them goes back as the journal's user
// events (type and finish, tick, untick, choose, click, ok, cancel), one message at a time and in
// order, so that the server's panel sees what a person at the studio would have done.
'use strict';

class ModulePanels {
  /// `send(commands)` sends the lines and resolves with the server's answer; `onAnswer(answer)` is
  /// told of every answer (what it settled, the revision).
  constructor({send, onAnswer}) {
    this.send = send;
    this.onAnswer = onAnswer;
    this.frames = new Map();
    this.queue = Promise.resolve();
  }

  /// Runs `commands` after those sent before; resolves with the answer.
  run(commands) {
    const answered = this.queue.then(() => this.send(commands)).then((answer) => {
      this.apply(answer.panel || {});
      this.onAnswer(answer);
      return answer;
    });
    this.queue = answered.catch(() => {});
    return answered;
  }

  get open() {
    return this.frames.size > 0;
  }

  apply(changes) {
    for (const id of changes.hidden || []) this.close(id);
    for (const frame of changes.frames || []) this.draw(frame);
    for (const widget of changes.widgets || []) this.update(widget);
    const front = this.frames.get(changes.front);
    if (front) {
      this.showWarnings(front, changes.warnings || []);
    }
  }

  close(id) {
    const dialog = this.frames.get(id);
    if (!dialog) return;
    this.frames.delete(id);
    dialog.close();
    dialog.remove();
  }

  draw(frame) {
    let dialog = this.frames.get(frame.id);
    const reopening = !!dialog;
    if (!dialog) {
      dialog = Zundrel.element('dialog', {class: 'panel', 'aria-labelledby': `panel-title-${frame.id}`});
      // Escape presses the frame's own escape button, as the studio's does; the server closes it.
      dialog.addEventListener('cancel', (event) => {
        event.preventDefault();
        if (dialog.dataset.escape) this.run([[dialog.dataset.escape]]);
      });
      document.body.append(dialog);
      this.frames.set(frame.id, dialog);
    }
    const focused = document.activeElement && dialog.contains(document.activeElement) ? document.activeElement.id : '';
    dialog.dataset.escape = frame.escape === 'ok' || frame.escape === 'cancel' ? frame.escape : '';
    dialog.dataset.name = frame.name;
    const title = Zundrel.element('h2', {id: `panel-title-${frame.id}`}, frame.title);
    const warnings = Zundrel.element('ul', {class: 'warnings', role: 'alert'});
    const content = Zundrel.element('div', {class: 'content'});
    for (const part of frame.content || []) content.append(this.widget(part));
    const buttons = Zundrel.element('div', {class: 'buttons'});
    for (const button of frame.buttons || []) {
      if (button.button !== 'ok' && button.button !== 'cancel') continue;
      const made = Zundrel.element('button', {type: 'button', class: button.default ? 'default' : null,
                                               'data-button': button.button, disabled: !button.enabled},
                                   button.button === 'ok' ? 'OK' : 'Cancel');
      made.addEventListener('click', () => this.run([[button.button]]));
      buttons.append(made);
    }
    dialog.replaceChildren(title, warnings, content, buttons);
    if (!reopening) dialog.showModal();
    const again = focused && document.getElementById(focused);
    if (again) again.focus();
    else if (!reopening) {
      const first = dialog.querySelector('input:not([disabled]), select:not([disabled])');
      if (first) first.focus();
    }
  }

  widget(described) {
    const id = `panel-w-${described.id}`;
    let made;
    switch (described.kind) {
    case 'editor': {
      made = Zundrel.element('input', {id, type: 'text', name: described.name, spellcheck: 'false', autocomplete: 'off'});
      made.value = described.text;
      if (described.maxLength > 0) made.maxLength = described.maxLength;
      // Sent once the user leaves the field or presses Enter: the text as typed, then "finished".
      made.addEventListener('change', () => {
        this.run([['type', described.name, made.value], ['finish', described.name]]);
      });
      made.addEventListener('keydown', (event) => {
        if (event.key === 'Enter') {
          event.preventDefault();
          made.dispatchEvent(new Event('change'));
        }
      });
      break;
    }
    case 'check': {
      made = Zundrel.element('label', {class: 'check', id});
      const box = Zundrel.element('input', {type: 'checkbox', id: `${id}-box`, name: described.name});
      box.checked = described.checked;
      box.addEventListener('click', (event) => {
        // The box shows what the module made of the click, once it answers.
        event.preventDefault();
        this.run([[box.checked ? 'tick' : 'untick', described.name]]);
      });
      made.append(box, document.createTextNode(described.label));
      break;
    }
    case 'combo': {
      made = Zundrel.element('select', {id, name: described.name});
      this.fillCombo(made, described);
      made.addEventListener('change', () => this.run([['choose', described.name, String(made.selectedIndex)]]));
      break;
    }
    case 'button':
      made = Zundrel.element('button', {id, type: 'button', name: described.name}, described.label);
      made.addEventListener('click', () => this.run([['click', described.name]]));
      break;
    case 'label':
      made = Zundrel.element('span', {id, class: 'label'}, described.text);
      break;
    case 'control':
      made = Zundrel.element('div', {id, class: 'control'});
      for (const group of described.groups || []) made.append(this.group(group));
      break;
    default:
      made = Zundrel.element('div', {id, class: 'box'});
      for (const child of described.children || []) made.append(this.widget(child));
    }
    made.dataset.name = described.name;
    if (described.tip) made.title = described.tip;
    this.setState(made, described);
    return made;
  }

  group(group) {
    const made = Zundrel.element(group.caption ? 'fieldset' : 'div', {class: 'group', 'data-group': group.id});
    if (group.caption) {
      made.append(Zundrel.element('legend', {id: group.captionId ? `panel-w-${group.captionId}` : null},
                                  group.caption));
    }
    for (const row of group.rows || []) {
      const line = Zundrel.element('div', {class: 'panel-row'});
      let label = null;
      for (const cell of row) {
        const made = this.widget(cell);
        // A label names the field that follows it in its row, for the reader of the screen.
        if (cell.kind === 'label') label = made;
        else if (label && (cell.kind === 'editor' || cell.kind === 'combo')) {
          made.setAttribute('aria-labelledby', label.id);
          label = null;
        }
        line.append(made);
      }
      made.append(line);
    }
    return made;
  }

  fillCombo(select, described) {
    select.replaceChildren(...described.lines.map((line, index) => Zundrel.element('option', {value: index}, line)));
    select.selectedIndex = described.selected;
  }

  setState(made, described) {
    made.hidden = !described.visible;
    const field = made.matches('label.check') ? made.querySelector('input') : made;
    if ('disabled' in field) field.disabled = !described.enabled;
    made.classList.toggle('disabled', !described.enabled);
  }

  update(described) {
    const made = document.getElementById(`panel-w-${described.id}`);
    if (!made) return;
    switch (described.kind) {
    case 'editor':
      made.value = described.text;
      break;
    case 'check': {
      const box = made.querySelector('input');
      box.checked = described.checked;
      made.lastChild.textContent = described.label;
      break;
    }
    case 'combo':
      this.fillCombo(made, described);
      break;
    case 'button':
    case 'label':
      made.textContent = described.kind === 'button' ? described.label : described.text;
      break;
    default:
      break;
    }
    this.setState(made, described);
  }

  showWarnings(dialog, warnings) {
    const list = dialog.querySelector('.warnings');
    for (const marked of dialog.querySelectorAll('[aria-invalid="true"]')) marked.removeAttribute('aria-invalid');
    list.replaceChildren(...warnings.map((warning) => Zundrel.element('li', {}, warning.text)));
    for (const warning of warnings) {
      const field = warning.control && dialog.querySelector(`input[name="${CSS.escape(warning.control)}"]`);
      if (field) {
        field.setAttribute('aria-invalid', 'true');
        field.focus();
      }
    }
  }
}
