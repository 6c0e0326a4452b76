// Every exit status the program can end with, in one place. The manual's
// EXIT STATUS table lists the same numbers, and a unit test holds the two
// together. Two ends are counted rather than named: a screen run's run-time
// error exits with its DOS status, and a signal N with 128+N (the platform's
// abandon handler works that one out).
#pragma once

inline constexpr int kExitOk = 0;  // also --help, --version and every ordinary end of a screen run

// A batch run (--batch BBS, --batch all, --fetch).
inline constexpr int kBatchStoppedByError = 1;  // rolled back: nothing changed
inline constexpr int kUsageError = 2;           // bad usage or a malformed setting: nothing was done
inline constexpr int kBatchNotListed = 3;       // the BBS is not a menu item, or its configuration refuses it
inline constexpr int kBatchRunTimeError = 4;    // the run-time error report, the run put back

// A fetch that failed; nothing was written.
inline constexpr int kFetchNoConnection = 10;  // refused, unknown host, or no answer to the connection
inline constexpr int kFetchLoginRefused = 11;  // the BBS's refusal came in the dialogue
inline constexpr int kFetchUnexpected = 12;    // another prompt, or none, where the dialogue waits
inline constexpr int kFetchClosed = 13;        // the BBS closed before the listing was complete
inline constexpr int kFetchNotSetUp = 14;      // the fetch file or ~/.netrc cannot be used

inline constexpr int kBatchBusy = 75;  // another run holds the tree: try again later (EX_TEMPFAIL)
inline constexpr int kKeyScriptRanOut = 98;  // the headless mode's key script ended before the program

// The other modes, each with the words of its own report.
inline constexpr int kCheckFailed = 1;  // --check: a run could not start, the first problem named
inline constexpr int kShowFailed = 1;   // --show: a file that cannot be read
inline constexpr int kUndoRefused = 1;  // --undo: nothing to undo, a file changed since, a failed step
inline constexpr int kDemoNotCopied = 1;  // --demo: the demo's copy could not be made
// --serve: HDR-SIFT.COM ends with this for a request that was not served.
inline constexpr int kServeRequestRefused = 2;

// Every fixed status above, once each, for the test against the manual.
inline constexpr int kDocumentedExitStatuses[] = {
    kExitOk,           kBatchStoppedByError, kUsageError,   kBatchNotListed, kBatchRunTimeError,
    kFetchNoConnection, kFetchLoginRefused,  kFetchUnexpected, kFetchClosed, kFetchNotSetUp,
    kBatchBusy,        kKeyScriptRanOut,
};
