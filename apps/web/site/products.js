// The products page: every product of the repository with its newest revision.
'use strict';

(async () => {
  const body = document.querySelector('#products tbody');
  try {
    await Zundrel.showSession();
    const answer = await Zundrel.read('/api/products');
    body.replaceChildren();
    for (const product of answer.products) {
      const row = Zundrel.element('tr');
      const name = Zundrel.element('td');
      const link = Zundrel.element('a', {href: `/product?${new URLSearchParams({root: product.root})}`}, product.root);
      name.append(link);
      row.append(name, Zundrel.element('td', {class: 'number'}, product.revision),
                 Zundrel.element('td', {}, product.command), Zundrel.element('td', {}, product.author),
                 Zundrel.element('td', {}, Zundrel.shownTime(product.time)));
      body.append(row);
    }
    Zundrel.say(answer.products.length === 1 ? 'One product.' : `${answer.products.length} products.`);
    const first = body.querySelector('a');
    if (first) first.focus();
  } catch (error) {
    Zundrel.say(error.message);
  }
})();
