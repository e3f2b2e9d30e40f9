// The sign-in page (PostgreSQL): the database's user name and password, sent once as JSON with
// the page's CSRF token; the server connects as that user.
'use strict';

(() => {
  const form = document.getElementById('sign-in');
  const problem = document.getElementById('problem');
  let csrf = null;

  async function token() {
    const response = await fetch('/api/sign-in', {credentials: 'same-origin', cache: 'no-store'});
    const body = await response.json();
    if (!response.ok) throw new Error(body.error || 'The server cannot sign anyone in now.');
    return body.csrf;
  }

  token().then((drawn) => { csrf = drawn; }, (error) => { problem.textContent = error.message; });

  form.addEventListener('submit', async (event) => {
    event.preventDefault();
    problem.textContent = '';
    const user = document.getElementById('user').value;
    const password = document.getElementById('password').value;
    if (!user || !password) {
      problem.textContent = 'Give your user name and your password.';
      return;
    }
    const submit = document.getElementById('submit');
    submit.disabled = true;
    try {
      if (!csrf) csrf = await token();
      const response = await fetch('/api/sign-in', {
        method: 'POST',
        credentials: 'same-origin',
        headers: {'Content-Type': 'application/json', 'X-CSRF-Token': csrf},
        body: JSON.stringify({user, password}),
      });
      const body = await response.json();
      if (!response.ok) {
        problem.textContent = body.error || 'The sign-in was refused.';
        document.getElementById('password').select();
        return;
      }
      window.location.assign('/');
    } catch (error) {
      problem.textContent = error.message;
    } finally {
      submit.disabled = false;
    }
  });
})();
