#!/usr/bin/env python3
"""Zundrel Web in a real browser: headless Chromium driven through WebDriver (Debian's
python3-selenium and chromium-driver) on a zundrel serve this test starts on a repository it makes.

Signs in with the start-up address, filters, reads a parameter's history and reverts it while a
second browser session sees the change come in live; edits through the module's panel (a refused
value, then a good one, seen live by another session), has a conflicting edit refused and replays
the page's saved journal on a copy of the repository; shows markup as text; scrolls a long list by
the keyboard. Takes the pictures of docs/web.md (docs/web-*.png through --screenshots).

Chromium and ChromeDriver are found on PATH, or named by ZUNDREL_CHROMIUM and
ZUNDREL_CHROMEDRIVER; without them the test fails (it is never skipped).
"""
import argparse
import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest
import urllib.parse

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import Select, WebDriverWait

ARGS = None
# How long a page may take to show what a test waits for (a sanitized or busy machine is slow).
WAIT = 20

MARKUP_TITLE = '<script>window.pwned = 1</script><img src=x onerror="window.pwned = 2">'


def find_program(setting, names):
    chosen = os.environ.get(setting)
    if chosen:
        return chosen if os.access(chosen, os.X_OK) else None
    for name in names:
        found = shutil.which(name)
        if found:
            return found
    return None


def markup_model():
    return json.dumps({
        'format': 'zundrel-model', 'version': 1,
        'root': {'id': 'Markup', 'title': 'Markup', 'parameters': [
            {'id': 'Name', 'type': 'StringParameter', 'title': MARKUP_TITLE, 'value': '<b>bold?</b>'}]}})


def panel_model():
    return json.dumps({
        'format': 'zundrel-model', 'version': 1,
        'root': {'id': 'Plate', 'title': 'Plate', 'parameters': [
            {'id': 'Length', 'type': 'LengthParameter', 'title': 'Length', 'value': 0.0125, 'displayUnit': 'mm',
             'max': {'value': 0.1, 'mode': 1}},
            {'id': 'Width', 'type': 'LengthParameter', 'title': 'Width', 'value': 0.02, 'displayUnit': 'mm'}]}})


def compared_model():
    return json.dumps({
        'format': 'zundrel-model', 'version': 1,
        'root': {'id': 'Compared', 'title': 'Compared', 'parameters': [
            {'id': 'Depth', 'type': 'LengthParameter', 'title': 'Depth', 'value': 0.03, 'displayUnit': 'mm'}]}})


def long_model(count):
    parameters = [{'id': f'P{at}', 'type': 'LengthParameter', 'title': f'Parameter {at}',
                   'value': (at % 9 + 1) / 10, 'displayUnit': 'mm'} for at in range(count)]
    return json.dumps({'format': 'zundrel-model', 'version': 1,
                       'root': {'id': 'Long', 'title': 'Long', 'parameters': parameters}})


class Served:
    """A zundrel serve on a free loopback port, on an SQLite repository made in `folder`."""

    def __init__(self, folder):
        self.folder = folder
        self.url = 'sqlite:' + os.path.join(folder, 'team.db')
        self.run(['import', os.path.join(ARGS.samples, 'bracket.zmodel.json'), self.url])
        for name, text in (('markup', markup_model()), ('long', long_model(20000)), ('plate', panel_model())):
            path = os.path.join(folder, name + '.zmodel.json')
            with open(path, 'w', encoding='utf-8') as model:
                model.write(text)
            self.run(['import', path, self.url])
        with open(os.path.join(folder, 'edit.zjl'), 'w', encoding='utf-8') as journal:
            journal.write('model sqlite:team.db#Bracket\nlocale keys\nselect Bracket/Length\nedit\n'
                          'type PlmParamValueEditor "150"\nok\n')
        self.run(['--author', 'alice', 'replay', os.path.join(folder, 'edit.zjl')])
        # A product of its own for the compare view: a version, then an edit on the main line.
        path = os.path.join(folder, 'compared.zmodel.json')
        with open(path, 'w', encoding='utf-8') as model:
            model.write(compared_model())
        self.run(['import', path, self.url])
        self.run(['version', self.url + '#Compared', 'v1'])
        with open(os.path.join(folder, 'compared.zjl'), 'w', encoding='utf-8') as journal:
            journal.write('model sqlite:team.db#Compared\nlocale keys\nselect Compared/Depth\nedit\n'
                          'type PlmParamValueEditor "40"\nok\n')
        self.run(['--author', 'alice', 'replay', os.path.join(folder, 'compared.zjl')])
        # A product with a branch for the merge review: both lines change the depth differently.
        path = os.path.join(folder, 'merged.zmodel.json')
        with open(path, 'w', encoding='utf-8') as model:
            model.write(compared_model().replace('Compared', 'Merged'))
        self.run(['import', path, self.url])
        self.run(['branch', self.url + '#Merged', 'fix'])
        for line, depth in (('@fix', '50'), ('', '60')):
            with open(os.path.join(folder, 'merged.zjl'), 'w', encoding='utf-8') as journal:
                journal.write(f'model sqlite:team.db#Merged{line}\nlocale keys\nselect Merged/Depth\nedit\n'
                              f'type PlmParamValueEditor "{depth}"\nok\n')
            self.run(['--author', 'carol' if line else 'alice', 'replay', os.path.join(folder, 'merged.zjl')])
        self.log = open(os.path.join(folder, 'serve.log'), 'w', encoding='utf-8')
        self.process = subprocess.Popen(
            [ARGS.zundrel, '--author', 'bob', 'serve', self.url, '--listen', '127.0.0.1:0'],
            stdout=subprocess.PIPE, stderr=self.log, text=True, cwd=folder)
        self.start_address = None
        for line in self.process.stdout:
            if line.startswith('http://'):
                self.start_address = line.strip()
                break
        if not self.start_address:
            raise RuntimeError('zundrel serve printed no address: ' + self.logged())
        self.origin = self.start_address.split('/?token=')[0]

    def run(self, arguments):
        done = subprocess.run([ARGS.zundrel] + arguments, capture_output=True, text=True, cwd=self.folder)
        if done.returncode != 0:
            raise RuntimeError(f'zundrel {" ".join(arguments)} failed: {done.stdout}{done.stderr}')
        return done.stdout

    def logged(self):
        self.log.flush()
        with open(self.log.name, encoding='utf-8') as log:
            return log.read()

    def stop(self):
        self.process.terminate()
        self.process.wait(timeout=30)
        self.log.close()


def browser(profile):
    options = webdriver.ChromeOptions()
    options.binary_location = ARGS.chromium
    # What a page saves (its journal) goes to the profile's folder, without asking.
    options.add_experimental_option('prefs', {'download.default_directory': os.path.join(profile, 'downloads'),
                                              'download.prompt_for_download': False})
    flags = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
             '--disable-component-update', '--disable-sync', '--user-data-dir=' + profile, '--window-size=1400,860',
             '--lang=en-US']
    # Chromium refuses to start as root without it; a user's browser keeps its sandbox.
    if hasattr(os, 'geteuid') and os.geteuid() == 0:
        flags.append('--no-sandbox')
    for flag in flags:
        options.add_argument(flag)
    return webdriver.Chrome(service=Service(ARGS.chromedriver), options=options)


class BrowserTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp(prefix='zundrel-web-e2e-')
        cls.served = Served(cls.folder)
        cls.browsers = []

    @classmethod
    def tearDownClass(cls):
        for each in cls.browsers:
            each.quit()
        cls.served.stop()
        shutil.rmtree(cls.folder, ignore_errors=True)

    def open_browser(self):
        profile = tempfile.mkdtemp(dir=self.folder, prefix='profile-')
        made = browser(profile)
        made.downloads = os.path.join(profile, 'downloads')
        self.browsers.append(made)
        return made

    def signed_in_browser(self):
        page = self.open_browser()
        page.get(self.served.start_address)
        self.wait(page, lambda d: d.find_elements(By.CSS_SELECTOR, '#products tbody a'))
        return page

    def wait(self, page, condition, message=''):
        return WebDriverWait(page, WAIT).until(condition, message)

    def open_product(self, page, root):
        page.get(self.served.origin + '/product?' + urllib.parse.urlencode({'root': root}))
        self.wait(page, lambda d: d.find_elements(By.CSS_SELECTOR, '#rows .row[data-row]:not(.pending)'),
                  'the rows of ' + root)

    def status(self, page):
        return page.find_element(By.ID, 'status').text

    def row_texts(self, page):
        return [[cell.text for cell in row.find_elements(By.CSS_SELECTOR, '[role="gridcell"]')]
                for row in page.find_elements(By.CSS_SELECTOR, '#rows .row:not([hidden])')]

    def shoot(self, page, name):
        os.makedirs(ARGS.screenshots, exist_ok=True)
        page.save_screenshot(os.path.join(ARGS.screenshots, name))

    def test_start_up_address_signs_the_browser_in_and_nothing_else_does(self):
        stranger = self.open_browser()
        stranger.get(self.served.origin + '/product?root=Bracket')
        self.assertEqual(stranger.find_element(By.TAG_NAME, 'h1').text, 'Not signed in')
        self.assertNotIn('Length', stranger.page_source)
        stranger.get(self.served.origin + '/?token=' + 'A' * 32)
        self.assertEqual(stranger.find_element(By.TAG_NAME, 'h1').text, 'Not signed in')

        page = self.signed_in_browser()
        self.assertEqual(page.current_url, self.served.origin + '/', 'the token is gone from the address')
        cookie = page.get_cookie('zundrel_session')
        self.assertTrue(cookie and cookie['httpOnly'], cookie)
        self.assertEqual(cookie.get('sameSite'), 'Strict')
        self.assertIsNone(page.execute_script('return document.cookie.match(/zundrel_session/)'))
        names = [link.text for link in page.find_elements(By.CSS_SELECTOR, '#products tbody a')]
        self.assertEqual(names, ['Bracket', 'Compared', 'Long', 'Markup', 'Merged', 'Plate'])
        self.shoot(page, 'web-products.png')
        self.assertNotIn(self.served.start_address.split('token=')[1], self.served.logged())

    def test_filter_history_and_revert_seen_live_by_another_session(self):
        alice = self.signed_in_browser()
        self.open_product(alice, 'Bracket')
        # Ctrl+F goes to the filter, as in the studio; the filter looks through the whole product.
        alice.find_element(By.ID, 'grid').send_keys(Keys.CONTROL, 'f')
        self.assertEqual(alice.switch_to.active_element.get_attribute('id'), 'filter')
        alice.switch_to.active_element.send_keys('LENGTH')
        self.wait(alice, lambda d: d.find_element(By.ID, 'found').text == '2 parameters found')
        self.wait(alice, lambda d: [row[1] for row in self.row_texts(d)] == ['Length', 'Length'])
        self.assertEqual([row[0] for row in self.row_texts(alice)], ['Bracket', 'Bracket/Arm.1'])
        # Enter goes to the table, Enter again opens the current row's history.
        alice.switch_to.active_element.send_keys(Keys.ENTER)
        alice.switch_to.active_element.send_keys(Keys.ENTER)
        self.wait(alice, lambda d: d.find_elements(By.CSS_SELECTOR, '#history .revision'))
        entry = alice.find_element(By.CSS_SELECTOR, '#history .revision')
        self.assertIn('Revision 2', entry.text)
        self.assertIn('alice', entry.text)
        self.assertEqual(entry.find_element(By.CSS_SELECTOR, '.before').text, '0.12')
        self.assertEqual(entry.find_element(By.CSS_SELECTOR, '.after').text, '0.15')
        self.shoot(alice, 'web-product.png')

        bob = self.signed_in_browser()
        self.open_product(bob, 'Bracket')
        self.wait(bob, lambda d: d.find_element(By.TAG_NAME, 'body').get_attribute('data-live') == 'on')
        self.assertEqual(self.row_texts(bob)[0][3], '150 mm')

        entry.find_element(By.CSS_SELECTOR, 'button.revert').click()
        self.wait(alice, lambda d: self.status(d) == 'Revision 2 reverted as revision 3.')
        self.wait(bob, lambda d: 'Revision 3 by bob (revert 2) brought in.' == self.status(d),
                  'the revert shown live in the other session')
        self.wait(bob, lambda d: self.row_texts(d)[0][3] == '120 mm')
        self.assertEqual(bob.find_element(By.ID, 'revision').text, 'revision 3')
        self.shoot(bob, 'web-live.png')
        history = self.served.run(['history', self.served.url, 'Bracket/Length'])
        self.assertIn('bob  revert 2\n  value: 0.15 \u2192 0.12', history)

    def panel(self, page):
        return self.wait(page, lambda d: d.find_element(By.CSS_SELECTOR, 'dialog.panel[open]'), 'the panel open')

    def retype(self, field, text):
        field.send_keys(Keys.CONTROL, 'a')
        field.send_keys(text)

    def panel_title_of(self, page):
        """Opens the current row's panel, reads its title, and leaves it with Escape."""
        page.find_element(By.ID, 'grid').send_keys(Keys.CONTROL, 'e')
        title = self.panel(page).find_element(By.TAG_NAME, 'h2').text
        page.switch_to.active_element.send_keys(Keys.ESCAPE)
        self.wait(page, lambda d: not d.find_elements(By.CSS_SELECTOR, 'dialog.panel'), 'the panel cancelled')
        return title

    def test_edit_through_the_panel_seen_live_and_a_conflict_refused(self):
        alice = self.signed_in_browser()
        bob = self.signed_in_browser()
        for page in (alice, bob):
            self.open_product(page, 'Plate')
            self.wait(page, lambda d: d.find_element(By.TAG_NAME, 'body').get_attribute('data-live') == 'on')

        # Ctrl+E on the current row opens the module's panel, drawn from the server's UI model.
        alice.find_element(By.ID, 'grid').send_keys(Keys.CONTROL, 'e')
        panel = self.panel(alice)
        self.assertTrue(panel.find_element(By.TAG_NAME, 'h2').text)
        value = panel.find_element(By.CSS_SELECTOR, 'input[name="PlmParamValueEditor"]')
        self.assertEqual(value.get_attribute('value'), '12.5')
        self.assertEqual(panel.find_element(By.CSS_SELECTOR, 'input[name="PlmParamMaximalValueEditor"]')
                         .get_attribute('value'), '100')
        self.assertIsNotNone(panel.find_element(By.CSS_SELECTOR, 'legend'))
        # Over the upper limit: the module's warning in the panel, which stays open.
        self.retype(value, '150')
        panel.find_element(By.CSS_SELECTOR, 'button[data-button="ok"]').click()
        self.wait(alice, lambda d: d.find_elements(By.CSS_SELECTOR, 'dialog.panel[open] .warnings li'),
                  'the warning shown')
        self.assertTrue(self.panel(alice).find_element(By.CSS_SELECTOR, '.warnings li').text)
        self.shoot(alice, 'web-panel.png')
        self.retype(value, '20')
        panel.find_element(By.CSS_SELECTOR, 'button[data-button="ok"]').click()
        self.wait(alice, lambda d: not d.find_elements(By.CSS_SELECTOR, 'dialog.panel'), 'the panel closed')
        self.wait(alice, lambda d: self.status(d).startswith('Revision 2 committed'), 'the commit told')
        self.assertIn('Plate/Length 12.5 mm → 20 mm', self.status(alice))
        self.wait(bob, lambda d: self.row_texts(d)[0][3] == '20 mm', 'the edit seen live by the other session')
        self.assertEqual(bob.find_element(By.ID, 'revision').text, 'revision 2')

        # Both edit the width; bob's OK comes first, alice's is refused with the conflict's message.
        alice.find_element(By.ID, 'grid').send_keys(Keys.ARROW_DOWN)
        alice.find_element(By.ID, 'edit').click()
        alice_width = self.panel(alice).find_element(By.CSS_SELECTOR, 'input[name="PlmParamValueEditor"]')
        self.retype(alice_width, '31')
        bob.find_element(By.ID, 'grid').send_keys(Keys.ARROW_DOWN)
        bob.find_element(By.ID, 'grid').send_keys(Keys.F2)
        bob_panel = self.panel(bob)
        self.retype(bob_panel.find_element(By.CSS_SELECTOR, 'input[name="PlmParamValueEditor"]'), '32')
        bob_panel.find_element(By.CSS_SELECTOR, 'button[data-button="ok"]').click()
        self.wait(bob, lambda d: self.status(d).startswith('Revision 3 committed'))
        self.panel(alice).find_element(By.CSS_SELECTOR, 'button[data-button="ok"]').click()
        notice = self.wait(alice, lambda d: d.find_element(By.ID, 'notice').text, 'the conflict told')
        self.assertIn('Width', notice)
        self.assertIn('reload', notice)
        self.assertFalse(alice.find_elements(By.CSS_SELECTOR, 'dialog.panel'))
        self.wait(alice, lambda d: self.row_texts(d)[1][3] == '32 mm', 'the other session\'s value shown')
        history = self.served.run(['history', self.served.url, 'Plate/Width'])
        self.assertIn('value: 0.02 \u2192 0.032', history)
        self.assertNotIn('0.031', history)

        # The panels in French, from the same catalogs; Escape cancels, as in the studio.
        english = self.panel_title_of(alice)
        Select(alice.find_element(By.ID, 'language')).select_by_value('fr')
        french = self.panel_title_of(alice)
        self.assertTrue(french)
        self.assertNotEqual(french, english)

        # The page's journal, saved, replays on a copy of the repository as it was when it began.
        alice.find_element(By.ID, 'journal').click()
        saved = os.path.join(alice.downloads, 'Plate.zjl')
        self.wait(alice, lambda d: os.path.exists(saved), 'the journal saved')
        with open(saved, encoding='utf-8') as journal:
            text = journal.read()
        self.assertIn('type PlmParamValueEditor 150\nfinish PlmParamValueEditor\nok\n'
                      'type PlmParamValueEditor 20\nfinish PlmParamValueEditor\nok\n', text)
        replay = os.path.join(self.folder, 'replay')
        os.makedirs(replay)
        with open(os.path.join(replay, 'plate.zmodel.json'), 'w', encoding='utf-8') as model:
            model.write(panel_model())
        self.served.run(['import', os.path.join(replay, 'plate.zmodel.json'), 'sqlite:' + os.path.join(replay, 'copy.db')])
        with open(os.path.join(replay, 'page.zjl'), 'w', encoding='utf-8') as journal:
            journal.write(text.replace(f'model {self.served.url}#Plate', 'model sqlite:copy.db#Plate'))
        self.served.run(['replay', os.path.join(replay, 'page.zjl')])
        copied = self.served.run(['history', 'sqlite:' + os.path.join(replay, 'copy.db'), 'Plate/Length'])
        self.assertIn('value: 0.0125 \u2192 0.02', copied)

    def test_markup_in_a_title_shows_as_text(self):
        page = self.signed_in_browser()
        self.open_product(page, 'Markup')
        cells = page.find_elements(By.CSS_SELECTOR, '#rows .row:not([hidden]) .c-title')
        self.assertEqual(page.execute_script('return arguments[0].textContent', cells[0]), MARKUP_TITLE)
        self.assertEqual(page.find_elements(By.CSS_SELECTOR, '#rows img, #rows script, #rows b'), [])
        self.assertIsNone(page.execute_script('return window.pwned === undefined ? null : window.pwned'))

    def test_compare_shows_what_the_head_changed_since_a_version_as_text(self):
        page = self.signed_in_browser()
        self.open_product(page, 'Compared')
        field = page.find_element(By.ID, 'compare-with')
        field.send_keys('v1', Keys.ENTER)
        self.wait(page, lambda d: d.find_elements(By.CSS_SELECTOR, '#compare-result .changed'))
        result = page.find_element(By.ID, 'compare-result')
        self.assertEqual(result.find_element(By.CSS_SELECTOR, '.head').text, 'Compared@v1 → Compared')
        changed = result.find_element(By.CSS_SELECTOR, '.changed')
        self.assertEqual(changed.find_element(By.CSS_SELECTOR, '.path').text, 'Compared/Depth')
        self.assertEqual(changed.find_element(By.CSS_SELECTOR, '.before').text, '30 mm')
        self.assertEqual(changed.find_element(By.CSS_SELECTOR, '.after').text, '40 mm')
        # A name that names nothing is refused, and what the refusal repeats of it is text.
        field.clear()
        field.send_keys(MARKUP_TITLE, Keys.ENTER)
        self.wait(page, lambda d: not d.find_elements(By.CSS_SELECTOR, '#compare-result .changed'))
        self.assertTrue(result.text, 'the refusal is shown')
        self.assertEqual(page.find_elements(By.CSS_SELECTOR, '#compare-result img, #compare-result script'), [])
        self.assertIsNone(page.execute_script('return window.pwned === undefined ? null : window.pwned'))
        self.assertEqual(self.served.run(['branches', self.served.url + '#Compared']).count('v1'), 1)

    def test_merge_review_takes_theirs_for_a_conflict_and_the_head_shows_it(self):
        page = self.signed_in_browser()
        self.open_product(page, 'Merged')
        page.find_element(By.ID, 'merge-source').send_keys('fix', Keys.ENTER)
        self.wait(page, lambda d: d.find_elements(By.CSS_SELECTOR, '#merge-result li.conflict select.take'))
        conflict = page.find_element(By.CSS_SELECTOR, '#merge-result li.conflict')
        self.assertEqual(conflict.find_element(By.CSS_SELECTOR, '.path').text, 'Merged/Depth')
        self.assertTrue(conflict.find_element(By.CSS_SELECTOR, '.ours').text.startswith('ours: 60 mm (alice'))
        self.assertTrue(conflict.find_element(By.CSS_SELECTOR, '.theirs').text.startswith('theirs: 50 mm (carol'))
        # The review wrote nothing: the head still holds ours.
        self.assertTrue(any('60 mm' in row for row in self.row_texts(page)))
        Select(conflict.find_element(By.CSS_SELECTOR, 'select.take')).select_by_value('theirs')
        page.find_element(By.ID, 'merge').click()
        self.wait(page, lambda d: d.find_elements(By.CSS_SELECTOR, '#merge-result li.resolved'))
        self.assertIn('Merged fix into the main line as revision', page.find_element(By.ID, 'merge-result').text)
        self.wait(page, lambda d: any('50 mm' in row for row in self.row_texts(d)), 'the merged depth in the rows')
        shown = json.loads(self.served.run(['show', self.served.url + '#Merged']))
        self.assertEqual(shown['root']['parameters'][0]['value'], 0.05)

    def test_a_long_list_scrolls_by_the_keyboard_with_few_rows_in_the_page(self):
        page = self.signed_in_browser()
        self.open_product(page, 'Long')
        grid = page.find_element(By.ID, 'grid')
        self.assertEqual(grid.get_attribute('aria-rowcount'), '20001')
        grid.send_keys(Keys.CONTROL, Keys.END)
        self.wait(page, lambda d: any(row[1] == 'P19999' for row in self.row_texts(d)))
        current = page.find_element(By.CSS_SELECTOR, '#rows .row.current')
        self.assertEqual(current.get_attribute('aria-rowindex'), '20001')
        self.assertEqual(grid.get_attribute('aria-activedescendant'), current.get_attribute('id'))
        grid.send_keys(Keys.ARROW_UP, Keys.ARROW_UP)
        self.wait(page, lambda d: d.find_element(By.CSS_SELECTOR, '#rows .row.current [role="gridcell"].c-id').text
                  == 'P19997')
        self.assertLess(len(page.find_elements(By.CSS_SELECTOR, '#rows .row')), 80)


def main():
    global ARGS
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument('--zundrel', required=True)
    parser.add_argument('--samples', required=True)
    parser.add_argument('--screenshots', required=True)
    ARGS, rest = parser.parse_known_args()
    ARGS.zundrel = os.path.abspath(ARGS.zundrel)
    ARGS.samples = os.path.abspath(ARGS.samples)
    ARGS.screenshots = os.path.abspath(ARGS.screenshots)
    ARGS.chromium = find_program('ZUNDREL_CHROMIUM', ['chromium', 'chromium-browser'])
    ARGS.chromedriver = find_program('ZUNDREL_CHROMEDRIVER', ['chromedriver'])
    if not ARGS.chromium or not ARGS.chromedriver:
        print('browser_test.py: Chromium and ChromeDriver are needed (Debian: chromium chromium-driver; '
              'scripts/run-tests installs them), or ZUNDREL_CHROMIUM and ZUNDREL_CHROMEDRIVER naming them',
              file=sys.stderr)
        return 1
    result = unittest.main(argv=[sys.argv[0]] + rest, exit=False, verbosity=2).result
    return 0 if result.wasSuccessful() and result.testsRun > 0 else 1


if __name__ == '__main__':
    sys.exit(main())
