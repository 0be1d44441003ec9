# SPDX-License-Identifier: MIT
"""Updates as a user meets them, in a Kivo whose packages name a feed (the file FEED, signed by the key below).

  update_test.py KIVO SIGN-FEED FEED [unittest arguments]
"""
import base64
import json
import os
import subprocess
import sys

from desktop import Desktop, near, wait_for
from kivo import Kivo, KivoTest, run, settings

# The secret key of RFC 8032's first test: nobody relies on it.
SEED = bytes.fromhex('9d61b19deffd5a60ba844af492ec2cc44449c5697b326919703bac031cae7f60')
ACCENT = (11, 114, 224)  # as deep as white on it needs


class UpdateTest(KivoTest):
    def setUp(self):
        self.desktop = self.enterContext(Desktop(sound=False, notifications=False))
        self.pem = self.desktop.path('key.pem')
        with open(self.pem, 'w', encoding='ascii') as file:
            der = bytes.fromhex('302e020100300506032b657004220420') + SEED
            file.write(f'-----BEGIN PRIVATE KEY-----\n{base64.b64encode(der).decode()}\n-----END PRIVATE KEY-----\n')
        self.desktop.env['PATH'] = self.desktop.path('bin') + ':' + self.desktop.env['PATH']
        os.makedirs(self.desktop.path('bin'))
        with open(self.desktop.path('bin', 'xdg-open'), 'w', encoding='utf-8') as file:
            file.write(f'#!/bin/sh\necho "$@" >>{self.desktop.path("opened")}\n')
        os.chmod(self.desktop.path('bin', 'xdg-open'), 0o755)
        self.kivo = Kivo(self.desktop, settings())

    def publish(self, version, serial, spoil=b''):
        plain = self.desktop.path('feed.json')
        with open(plain, 'w', encoding='utf-8') as file:
            json.dump({'application': 'io.github.kivo.Kivo', 'serial': serial, 'releases': [
                {'version': version, 'page': 'https://example.org/kivo', 'notes': ['Quieter at night.']}]}, file)
        signed = subprocess.run([SIGN_FEED, self.pem, plain], check=True, capture_output=True).stdout
        with open(FEED + '.new', 'wb') as file:
            file.write(signed + spoil)
        os.replace(FEED + '.new', FEED)

    def windows(self):
        return self.desktop.output(['xdotool', 'search', '--onlyvisible', '--name', 'Kivo Update']).split()

    def accent(self):
        return self.desktop.screenshot().where(near(ACCENT, 4))[1]

    def check(self):
        """What `kivo --check-for-updates` brings up; its window's number."""
        asked = self.desktop.spawn('second', [self.kivo.process.args[0], '--check-for-updates'])
        self.assertEqual(asked.wait(20), 0)
        def shown():
            windows = self.windows()
            # Its main button has the accent.
            return windows if windows and self.accent() > 500 else None
        return wait_for('the window', shown, 20)[0]

    def press(self, window, key):
        self.desktop.output(['xdotool', 'windowfocus', '--sync', window, 'key', key])
        wait_for('the window to close', lambda: not self.accent(), 20)

    def opened(self):
        try:
            with open(self.desktop.path('opened'), encoding='utf-8') as file:
                return file.read().split()
        except FileNotFoundError:
            return []

    def test_who_asks_is_told_and_nothing_is_fetched_but_the_feed(self):
        self.publish('1.0.0', 1)
        self.press(self.check(), 'Escape')
        self.publish('1.0.1', 2)
        self.press(self.check(), 'Return')
        wait_for('the page', lambda: self.opened() == ['https://example.org/kivo'], 20)
        self.publish('9.9.9', 3, spoil=b' ')
        self.press(self.check(), 'Return')
        self.assertIn('Update feed refused: its signature is wrong', self.desktop.log('kivo'))
        self.publish('9.9.9', 1)
        self.press(self.check(), 'Return')
        self.assertIn('Update feed refused: its serial 1 is older than 2', self.desktop.log('kivo'))
        self.assertEqual(len(self.opened()), 1)
        # Neither the reader of feeds nor its libraries are left.
        with open(f'/proc/{self.kivo.process.pid}/maps', encoding='utf-8') as maps:
            text = maps.read()
        self.assertNotIn('libcrypto', text)
        self.assertNotIn('libcurl', text)
        with open(f'/proc/{self.kivo.process.pid}/task/{self.kivo.process.pid}/children', encoding='utf-8') as file:
            self.assertEqual(file.read(), '')
        self.assertEqual(self.kivo.quit(), 0)
        with open(self.kivo.settings_file, encoding='utf-8') as file:
            self.assertEqual(json.load(file)['updates.serial.v1'], 2)


if __name__ == '__main__':
    SIGN_FEED, FEED = sys.argv[2:4]
    del sys.argv[2:4]
    run()
