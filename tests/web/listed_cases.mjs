// What the harness's own test scripts share: a failed check, and the command line that lists
// their cases (--list) or runs one by name, as CTest calls them (exemplo_add_listed_cases).
export class Failure extends Error {}

export function check(condition, message) {
    if (!condition)
        throw new Failure(message);
}

// Runs the case named on the command line through run(body), which gives the case what it
// needs; exit status 0 passed, 1 failed, 2 no such case.
export async function runListedCase(cases, run = (body) => body()) {
    const [name] = process.argv.slice(2);
    if (name === '--list') {
        console.log([...cases.keys()].join('\n'));
    } else if (!cases.has(name)) {
        console.error(`no case named ${name}`);
        process.exitCode = 2;
    } else {
        try {
            await run(cases.get(name));
            console.log(`passed: ${name}`);
        } catch (error) {
            console.error(error instanceof Failure ? `FAILED: ${error.message}` : error.stack);
            process.exitCode = 1;
        }
    }
}
