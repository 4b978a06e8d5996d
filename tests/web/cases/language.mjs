// The page's own words in Portuguese or English: by the browser's preferred languages, switched,
// and the choice kept for the next visit.
import { checkEqual } from '../core.mjs';
import { engines, expectedHelpLines, keyEchoLine, tableButtons } from '../expected.mjs';
import { test } from '../runner.mjs';

// The page's own words in one language, and what the program writes, the same in both.
async function checkPageLanguage(page, language, [turn, quit, restart]) {
    checkEqual(language, await page.language(), 'the page\'s language');
    const texts = (await page.pageButtons()).map((b) => b.text);
    checkEqual([turn, quit], [texts[0], texts[texts.length - 1]], `the buttons in ${language}`);
    checkEqual(restart, await page.evaluate(`document.getElementById('restart').textContent`), `Recomeçar in ${language}`);
}

// Each: the language, its words on three buttons, and what it says at the end.
const [firstButton, lastButton] = [tableButtons[0], tableButtons[tableButtons.length - 1]];
const english = ['en', [firstButton.en, lastButton.en, 'Restart'], 'The program ended, with status 1.'];
const portuguese = ['pt', [firstButton.pt, lastButton.pt, 'Recomeçar'], 'O programa terminou, com o estado 1.'];

// The switch says again at once what the page has said, and the choice is kept for the next visit.
for (const [name, languages, first, second, only] of [
    ['EnglishForABrowserThatPrefersItAndTheSwitchGivesPortuguese', ['en-US', 'en'], english, portuguese, engines],
    ['PortugueseForABrowserThatPrefersItAndTheSwitchGivesEnglish', ['pt-BR', 'en'], portuguese, english, ['chromium', 'firefox']],
    ['PortugueseForABrowserThatPrefersItToEnglishAfterAnotherLanguage', ['fr-FR', 'pt', 'en'], portuguese, english, ['chromium', 'firefox']],
]) {
    test(`Language.${name}`, async (page) => {
        await page.started();
        await checkPageLanguage(page, first[0], first[1]);
        await page.type('a');
        await page.expectLines([keyEchoLine(97)], 'a echoed');
        await page.switchLanguage();
        await checkPageLanguage(page, second[0], second[1]);
        // The program's lines are as it writes them, in either.
        await page.type('h');
        await page.expectLines([...expectedHelpLines(), keyEchoLine(104)], 'the help after the switch');
        await page.type('Escape');
        await page.waitUntil(async () => (await page.statusText()) !== '', 'the page to say the program ended');
        checkEqual(second[2], await page.statusText(), 'the end in the language switched to');
        await page.switchLanguage();
        checkEqual(first[2], await page.statusText(), 'the end after switching back');
        await page.switchLanguage();
        await page.visit();
        await checkPageLanguage(page, second[0], second[1]);
    }, { languages, fresh: true }, only);
}
