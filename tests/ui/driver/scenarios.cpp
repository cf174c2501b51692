// What a user does with Quendrel, and what they must see.

#include "scenarios.h"

#include <windows.h>
#include <commctrl.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "app_session.h"
#include "check.h"
#include "expected_text.h"
#include "process.h"
#include "screenshot.h"
#include "wav_fixture.h"

namespace ui {
namespace {

namespace fs = std::filesystem;
using namespace quendrel::test;

// Control passes these ids to GetDlgItem on the main dialog, so they must match the app's own.
// AppSession uses 1000 and 1002 as bare numbers for the same two buttons.
constexpr int kOpenButton = 1000;
constexpr int kProgressBar = 1001;
constexpr int kSaveButton = 1002;
constexpr int kProcessingLabel = 1003;

// A fresh folder of the scenario's own under the work folder.
fs::path Folder(const Environment& env, const char* name) {
    const fs::path folder = fs::path(env.work) / name;
    // Clearing the folder keeps files of an earlier run from satisfying or upsetting a check. A
    // folder that does not exist yet is no error here.
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

// Binary mode keeps line ends and sample bytes as given. The stream is a temporary, so the file is
// closed before the path is returned and the app can open it.
fs::path WriteFile(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

// A file that cannot be opened reads as an empty string, so a missing output fails the caller's
// comparison. Binary mode keeps the "\r\n" that the expected texts contain.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// NextMessageBox has already pressed OK when the checks start, so a wrong text does not leave the
// box open. The box must be without an icon; a scenario that expects one calls NextMessageBox
// itself.
void ExpectBox(AppSession& app, const std::wstring& text) {
    const MessageBoxSeen box = app.NextMessageBox();
    UI_CHECK(box.text == text, "message \"" + Narrow(box.text) + "\" instead of \"" + Narrow(text) + "\"");
    UI_CHECK(box.caption == L"Quendrel", "caption \"" + Narrow(box.caption) + "\"");
    UI_CHECK(box.icon == L"none", "the message box shows an icon: " + Narrow(box.icon));
}

// "Open Wave File" on a file that opens as a wave file.
void OpenWave(AppSession& app, const fs::path& input) {
    app.OpenFile(input.wstring());
    ExpectBox(app, L"Success to open file!\n");
}

// Counts files and folders directly inside `folder`, without descending. Scenarios compare the
// count with the entries they made themselves, which reveals a leftover file of any name.
std::size_t EntriesIn(const fs::path& folder) {
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder)) ++entries;
    return entries;
}

void ExpectPanelHidden(AppSession& app) {
    UI_CHECK(!IsWindowVisible(app.Control(kProcessingLabel)), "the label is visible");
    UI_CHECK(!IsWindowVisible(app.Control(kProgressBar)), "the progress bar is visible");
}

// GetFocus would only tell the focus of the driver's own thread, so the app's thread is asked by
// its id. The zeroed structure makes a failed call return null, which equals no existing control.
HWND FocusOf(AppSession& app) {
    GUITHREADINFO focus{};
    focus.cbSize = sizeof focus;
    GetGUIThreadInfo(app.threadId(), &focus);
    return focus.hwndFocus;
}

LRESULT ProgressPosition(AppSession& app) { return Send(app.Control(kProgressBar), PBM_GETPOS); }

// The explicit length 3 keeps the leading zero byte, at which a plain C string would end. With the
// twenty counted bytes this makes 23 samples, enough to fill one output row and begin a second.
const std::string kSamples23 = Counting(20) + std::string("\x00\x7f\x80", 3);

// Everything about the windows is checked before Escape is posted, since that ends the process and
// with it all its window handles.
void StartUp(const Environment& env) {
    AppSession app(env.app, env.probe);
    UI_CHECK(Visible(app.Control(kOpenButton)) && Visible(app.Control(kSaveButton)), "a button is hidden");
    ExpectPanelHidden(app);
    HWND picture = nullptr;
    // The callback captures nothing, as a Windows callback must, so the address of `picture`
    // travels in the LPARAM. It stays null when no child has the bitmap style.
    EnumChildWindows(
        app.main(),
        [](HWND child, LPARAM found) noexcept CALLBACK -> BOOL {
            if ((GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) != SS_BITMAP) return TRUE;
            *reinterpret_cast<HWND*>(found) = child;
            // Returning FALSE ends the enumeration, so the first match is kept.
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&picture));
    UI_CHECK(Visible(picture), "no banner picture");
    Screenshot(env.screenshots, "main-dialog");
    RECT pictureRect{}, openRect{}, saveRect{};
    GetWindowRect(picture, &pictureRect);
    GetWindowRect(app.Control(kOpenButton), &openRect);
    GetWindowRect(app.Control(kSaveButton), &saveRect);
    // All three rectangles are in screen coordinates and can be compared directly. A rectangle's
    // right and bottom edges lie just outside it, so equal values mean touching, not overlapping.
    UI_CHECK(pictureRect.right <= openRect.left, "the buttons are not right of the picture");
    UI_CHECK(openRect.bottom <= saveRect.top, "Open is not above Save");
    // A default push button would answer DLGC_DEFPUSHBUTTON instead, so this also requires that
    // Save is not the default button.
    UI_CHECK(Send(app.Control(kSaveButton), WM_GETDLGCODE) & DLGC_UNDEFPUSHBUTTON, "Save is not a push button");

    // Escape on the focused button ends the dialog and the program.
    UI_CHECK(FocusOf(app) == app.Control(kOpenButton), "the focus is not on Open Wave File");
    // Posted, not sent: a dialog's keyboard handling looks at messages taken from the queue, and a
    // sent key would go straight to the button.
    PostMessageW(app.Control(kOpenButton), WM_KEYDOWN, VK_ESCAPE, 0);
    UI_CHECK(app.WaitForExit(), "Escape did not end the program");
}

// Enter presses the focused button, as a click would.
void EnterPressesTheFocusedButton(const Environment& env) {
    AppSession app(env.app, env.probe);
    UI_CHECK(FocusOf(app) == app.Control(kOpenButton), "the focus is not on Open Wave File");
    PostMessageW(app.Control(kOpenButton), WM_KEYDOWN, VK_RETURN, 0);
    app.OpenAndCancel();
    UI_CHECK(app.NoMessageBoxWithin(500ms), "cancelling showed a message");
}

// The dialog has no layout data: a larger frame moves no control.
void ResizingMovesNothing(const Environment& env) {
    AppSession app(env.app, env.probe);
    const int ids[] = {kOpenButton, kSaveButton, kProcessingLabel, kProgressBar};
    const auto positions = [&] {
        std::vector<RECT> rects;
        for (const int id : ids) {
            RECT rect{};
            GetWindowRect(app.Control(id), &rect);
            // Screen coordinates become coordinates of the dialog's client area, so that only a
            // move within the dialog counts. The RECT is passed as its two corner points, hence
            // the 2.
            MapWindowPoints(nullptr, app.main(), reinterpret_cast<POINT*>(&rect), 2);
            rects.push_back(rect);
        }
        return rects;
    };
    const std::vector<RECT> before = positions();
    RECT frame{};
    GetWindowRect(app.main(), &frame);
    // The two zeros for the position are ignored because of SWP_NOMOVE; only the size grows, by
    // 200 and 150 pixels.
    SetWindowPos(app.main(), nullptr, 0, 0, frame.right - frame.left + 200, frame.bottom - frame.top + 150,
                 SWP_NOMOVE | SWP_NOZORDER);
    // Without this wait the positions could be compared before the new size applies, and unmoved
    // controls would prove nothing. A frame 400 wide, for example, has to reach 600 first.
    UI_CHECK(WaitUntil([&] {
                 RECT now{};
                 GetWindowRect(app.main(), &now);
                 return now.right - now.left == frame.right - frame.left + 200;
             }),
             "the dialog did not resize");
    const std::vector<RECT> after = positions();
    for (std::size_t i = 0; i < before.size(); ++i) {
        UI_CHECK(EqualRect(&before[i], &after[i]), "control " + std::to_string(ids[i]) + " moved or changed size");
    }
}

void CloseBoxEnds(const Environment& env) {
    AppSession app(env.app, env.probe);
    // This is the command that a click on the close box produces. It is posted so that the driver
    // goes on to WaitForExit without waiting for the dialog to handle it.
    PostMessageW(app.main(), WM_SYSCOMMAND, SC_CLOSE, 0);
    UI_CHECK(app.WaitForExit(), "the close box did not end the program");
}

void ArgumentsIgnored(const Environment& env) {
    // AppSession puts this text behind the quoted program name, so the app gets an option and a
    // file name with a space. A hidden panel and no message box show that it acted on neither.
    AppSession app(env.app, env.probe, L"--help \"some file.wav\"");
    ExpectPanelHidden(app);
    UI_CHECK(app.NoMessageBoxWithin(500ms), "a message box appeared");
    PostMessageW(app.main(), WM_CLOSE, 0, 0);
    UI_CHECK(app.WaitForExit(), "the program did not end");
}

void CanonicalExport(const Environment& env) {
    const fs::path folder = Folder(env, "canonical");
    const fs::path input = WriteFile(folder / "beep.wav", CanonicalWav(kSamples23));
    AppSession app(env.app, env.probe);
    OpenWave(app, input);
    app.ClickSave();
    ExpectBox(app, L"Success to save data!\n");
    ExpectPanelHidden(app);
    // The 23 samples fill one row of twenty values, which ends in a comma, a space and "\r\n", and
    // leave three for the second row. The closing "};" follows the last comma and space on the
    // same row.
    const std::string expected = ExpectedBanner(CanonicalFieldLines(23)) + kArrayHead +
                                 "0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, "
                                 "0x0a, 0x0b, 0x0c, 0x0d, 0x0e, 0x0f, 0x10, 0x11, 0x12, 0x13, \r\n"
                                 "0x00, 0x7f, 0x80, };";
    // The output's name is the input's full name with ".h" added, so "beep.wav" gives "beep.wav.h"
    // in the same folder.
    UI_CHECK(ReadFile(folder / "beep.wav.h") == expected, "beep.wav.h differs from the expected text");
}

void ExportTwice(const Environment& env) {
    const fs::path folder = Folder(env, "twice");
    const fs::path input = WriteFile(folder / "loop.wav", CanonicalWav(std::string(12345, '\x11')));
    AppSession app(env.app, env.probe);
    OpenWave(app, input);
    app.ClickSave();
    ExpectBox(app, L"Success to save data!\n");
    // The bar keeps its position after an export and is not reset for the next one: two steps now
    // and two for the second export of the same size make the 4 checked below.
    UI_CHECK(ProgressPosition(app) == 2, "two steps for 12345 bytes");
    // The samples change; the remembered header does not.
    WriteFile(input, CanonicalWav(std::string(12345, '\x22')));
    app.ClickSave();
    ExpectBox(app, L"Success to save data!\n");
    UI_CHECK(ProgressPosition(app) == 4, "the bar did not continue from its position");
    const std::string output = ReadFile(folder / "loop.wav.h");
    // Each version of the input repeats a single byte value, so any 0x11 left in the array would
    // show that old text survived. The comma and space are part of the search because the array
    // writes its values that way.
    UI_CHECK(output.find("0x22, ") != std::string::npos && output.find("0x11, ") == std::string::npos,
             "the second export did not replace the first");
    ExpectPanelHidden(app);
}

void CancelClearsSelection(const Environment& env) {
    const fs::path folder = Folder(env, "cancel");
    const fs::path input = WriteFile(folder / "beep.wav", CanonicalWav(kSamples23));
    AppSession app(env.app, env.probe);
    OpenWave(app, input);
    app.OpenAndCancel([&] { Screenshot(env.screenshots, "open-dialog"); });
    // This has to come before Save is clicked: a late message from the cancelled dialog could
    // otherwise be taken for the answer to Save.
    UI_CHECK(app.NoMessageBoxWithin(700ms), "cancelling showed a message");
    app.ClickSave();
    ExpectBox(app, L"Please select the wave file first!\n");
    // The file was opened successfully before the cancel, so an output here would mean that the
    // old selection was still in use.
    UI_CHECK(!fs::exists(folder / "beep.wav.h"), "an output was written");
}

void NonWaveStaysSelected(const Environment& env) {
    const fs::path folder = Folder(env, "nonwave");
    const fs::path input = WriteFile(folder / "notes.txt", "notes: adda" + Le32(3) + "xyz and more text to pass 44 bytes");
    AppSession app(env.app, env.probe);
    app.OpenFile(input.wstring());
    ExpectBox(app, L"It is not WAVE file!\n");
    app.ClickSave();
    ExpectBox(app, L"Success to save data!\n");
    const std::string output = ReadFile(folder / "notes.txt.h");
    // Each value takes six characters, as in "0x78, ", so three values and "};" make the 20
    // compared here. The size is tested first, because on a shorter text the unsigned subtraction
    // would wrap and substr would throw.
    UI_CHECK(output.size() > 20 && output.substr(output.size() - 20) == "0x78, 0x79, 0x7a, };",
             "notes.txt.h does not hold x, y, z");
}

void MissingNameTyped(const Environment& env) {
    const fs::path folder = Folder(env, "missing");
    AppSession app(env.app, env.probe);
    app.OpenFile((folder / "not there.wav").wstring());
    ExpectBox(app, L"Fail to open file!\n");
    // A name that fails to open leaves nothing selected, unlike a file that opens but is no wave
    // file, which can still be saved.
    app.ClickSave();
    ExpectBox(app, L"Please select the wave file first!\n");
    UI_CHECK(fs::is_empty(folder), "something was written");
}

void NoDataChunk(const Environment& env) {
    const fs::path folder = Folder(env, "nodata");
    // The file has a format chunk and a filler chunk but no data chunk. It still opens as a wave
    // file, so the problem is reported only on Save. The filler repeats the byte 0x01, which
    // cannot be read as the letters of a chunk name.
    const fs::path input = WriteFile(folder / "empty.wav", Riff(Chunk("fmt ", PcmFormatBody()) + Chunk("junk", std::string(90, '\x01'))));
    AppSession app(env.app, env.probe);
    OpenWave(app, input);
    app.ClickSave();
    ExpectBox(app, L"Fail to find data chunk!\n");
    ExpectPanelHidden(app);
    UI_CHECK(!fs::exists(folder / "empty.wav.h"), "an output was written");
}

// Long enough to see the bar move, short enough for the suite.
constexpr unsigned kLongExportMiB = 16;

void PanelDuringLongExport(const Environment& env) {
    const fs::path folder = Folder(env, "long");
    // Shifting by 20 turns MiB into bytes: 16 << 20 is 16,777,216 samples.
    const fs::path input = WriteFile(folder / "music.wav", CanonicalWav(std::string(std::size_t{kLongExportMiB} << 20, '\x5a')));
    AppSession app(env.app, env.probe);
    OpenWave(app, input);
    const auto start = std::chrono::steady_clock::now();
    app.ClickSave();
    // Label and bar must be visible in the same poll, so seeing one and later the other is not
    // enough. The screenshot follows at once, while the export is still expected to run.
    UI_CHECK(WaitUntil([&] { return IsWindowVisible(app.Control(kProcessingLabel)) &&
                                    IsWindowVisible(app.Control(kProgressBar)); },
                       30s),
             "the label and bar did not show during the export");
    Screenshot(env.screenshots, "export-progress");
    // NextMessageBox waits at most 60 seconds, which also bounds the time the export may still
    // take from here.
    ExpectBox(app, L"Success to save data!\n");
    // The time runs from before the click on Save until the message box has closed, so it includes
    // the screenshot and the polling, not just the export.
    std::printf("     the export of %u MiB took %.2f s\n", kLongExportMiB,
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    ExpectPanelHidden(app);
}

void ReadOnlyOutputKept(const Environment& env) {
    const fs::path folder = Folder(env, "readonly");
    const fs::path input = WriteFile(folder / "beep.wav", CanonicalWav(kSamples23));
    const fs::path output = WriteFile(folder / "beep.wav.h", "earlier output");
    SetFileAttributesW(output.c_str(), FILE_ATTRIBUTE_READONLY);
    AppSession app(env.app, env.probe);
    OpenWave(app, input);
    app.ClickSave();
    ExpectBox(app, L"Fail to create txt file!\n");
    ExpectPanelHidden(app);
    UI_CHECK(ReadFile(output) == "earlier output", "the read-only output changed");
    // Windows refuses to delete a read-only file, and the next run's Folder call has to clear this
    // one away.
    SetFileAttributesW(output.c_str(), FILE_ATTRIBUTE_NORMAL);
}

// Another program holds the earlier output open without sharing, or a folder
// has the output's name: neither may be replaced.
void OutputThatMayNotBeReplaced(const Environment& env) {
    const fs::path folder = Folder(env, "heldopen");
    const fs::path input = WriteFile(folder / "beep.wav", CanonicalWav(kSamples23));
    const fs::path output = WriteFile(folder / "beep.wav.h", "earlier output");
    AppSession app(env.app, env.probe);
    OpenWave(app, input);
    {
        // A share mode of 0 denies every other attempt to open the file while this handle exists,
        // the driver's own included. The content is therefore compared only after the handle is
        // closed.
        HANDLE held = CreateFileW(output.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        UI_CHECK(held != INVALID_HANDLE_VALUE, "could not hold the output open");
        app.ClickSave();
        const MessageBoxSeen box = app.NextMessageBox();
        // The handle must stay open until the box has appeared, so that the export meets the held
        // file. It is closed before the text is checked, because a failed check throws and would
        // skip the call.
        CloseHandle(held);
        UI_CHECK(box.text == L"Fail to create txt file!\n", "message \"" + Narrow(box.text) + "\"");
    }
    UI_CHECK(ReadFile(output) == "earlier output", "the held output changed");
    fs::remove(output);
    fs::create_directory(output);
    // The file is not opened again: the selection made at the start has to survive the failed
    // export.
    app.ClickSave();
    ExpectBox(app, L"Fail to create txt file!\n");
    UI_CHECK(fs::is_directory(output), "the folder of the output's name is gone");
    // The two entries are the input and the folder that now bears the output's name.
    UI_CHECK(EntriesIn(folder) == 2, "a temporary file was left behind");
}

// Runs quendrel-cli.exe on `file`; returns its exit status.
DWORD RunCli(const Environment& env, const fs::path& file) {
    const PROCESS_INFORMATION process =
        StartProcess(env.cli.c_str(), L"\"" + env.cli + L"\" \"" + file.wstring() + L"\"", CREATE_NO_WINDOW);
    WaitForSingleObject(process.hProcess, 60000);
    // The value 99 remains if the status cannot be read. A process still running after the 60
    // seconds gives STILL_ACTIVE, which is 259. Neither is 0, so both count as a failure for the
    // caller.
    DWORD status = 99;
    GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return status;
}

// Names with spaces and letters outside ASCII, and a full path of 259
// characters whose output name passes the 260-character limit: the dialog
// and the CLI both open and export them.
void HostileNames(const Environment& env) {
    const fs::path folder = Folder(env, "hostile");
    const fs::path spaced = folder / L"mit Leerzeichen";
    fs::create_directories(spaced);
    // The name holds one letter within Latin-1 and one far outside it, so no conversion through a
    // Western code page could keep both. The escapes make it independent of the source file's
    // encoding.
    const fs::path unicode = WriteFile(spaced / L"Gru\u00df \u97f3.wav", CanonicalWav(kSamples23));
    fs::path longFolder = folder;
    while (longFolder.wstring().size() < 200) longFolder /= L"abcdefghijklmnopqrstuvwxyz";
    fs::create_directories(longFolder);
    // The 1 is for the separator. Each pass of the loop above adds 27 characters, so a folder that
    // starts below 200 ends between 200 and 226. With 210, for example, the name gets 48
    // characters, 44 times "n" and ".wav", and 210 + 1 + 48 is 259. The output's ".h" then makes
    // 261.
    const std::size_t nameLength = 259 - longFolder.wstring().size() - 1;
    const fs::path longName = WriteFile(longFolder / (std::wstring(nameLength - 4, L'n') + L".wav"),
                                        CanonicalWav(kSamples23));
    UI_CHECK(longName.wstring().size() == 259, "the long path is not 259 characters");

    for (const fs::path& input : {unicode, longName}) {
        AppSession app(env.app, env.probe);
        OpenWave(app, input);
        app.ClickSave();
        ExpectBox(app, L"Success to save data!\n");
        fs::path output = input;
        // The += operator appends to the file name itself, while /= would add a folder level and
        // replace_extension would drop ".wav".
        output += L".h";
        const std::string text = ReadFile(output);
        UI_CHECK(text.size() > 20 && text.substr(text.size() - 20) == "0x00, 0x7f, 0x80, };",
                 "wrong output for " + Narrow(input.filename().wstring()));
        // The dialog's output is removed so that the comparison below can only read what the CLI
        // wrote.
        fs::remove(output);
        UI_CHECK(RunCli(env, input) == 0, "quendrel-cli failed on " + Narrow(input.filename().wstring()));
        UI_CHECK(ReadFile(output) == text, "quendrel-cli wrote another text than the dialog");
    }
}

// The open dialog returns files only: a typed folder opens that folder, and
// an empty name does nothing; both leave the dialog open.
void FolderOrNothingTyped(const Environment& env) {
    const fs::path folder = Folder(env, "typed");
    fs::create_directories(folder / "inner");
    AppSession app(env.app, env.probe);
    // The steps of OpenFile are repeated here by hand, because OpenFile fails when the dialog
    // stays open, and staying open is what this scenario expects.
    Click(app.Control(kOpenButton));
    HWND dialog = app.WaitForDialog(L"Open");
    HWND name = WaitForWindow([&] { return VisibleChild(dialog, 0x480); });
    UI_CHECK(name, "no file name field");
    for (const std::wstring& typed : {(folder / "inner").wstring(), std::wstring()}) {
        Send(name, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(typed.c_str()));
        Click(GetDlgItem(dialog, IDOK));
        // Here the wait is meant to run out: the dialog must stay visible for the whole 700 ms
        // after OK.
        UI_CHECK(!WaitUntil([&] { return !IsWindowVisible(dialog); }, 700ms),
                 "the open dialog closed on \"" + Narrow(typed) + "\"");
    }
    Click(GetDlgItem(dialog, IDCANCEL));
    UI_CHECK(WaitUntil([&] { return !IsWindowVisible(dialog); }), "the open dialog did not close");
    UI_CHECK(app.NoMessageBoxWithin(500ms), "a message appeared");
    app.ClickSave();
    ExpectBox(app, L"Please select the wave file first!\n");
}

void DiskFullReport(const Environment& env) {
    // The folder is used as it is, without Folder's clearing, so it must hold nothing but these
    // two files for the count of entries below to come out as 2.
    const fs::path folder = fs::path(env.fullDisk);
    // Each sample becomes six characters of text, so 20,000 bytes of input need more than 120,000
    // bytes of output. The filesystem has to be large enough for the input and the earlier output
    // but too small for that.
    const fs::path input = WriteFile(folder / "a.wav", CanonicalWav(std::string(20000, '\x33')));
    const fs::path output = WriteFile(folder / "a.wav.h", "earlier output");
    AppSession app(env.app, env.probe);
    OpenWave(app, input);
    app.ClickSave();
    // Read directly, because ExpectBox insists on a box without an icon and this report has to
    // show the stop icon.
    const MessageBoxSeen box = app.NextMessageBox();
    UI_CHECK(box.text == L"Disk full while accessing " + output.wstring() + L".", "report \"" + Narrow(box.text) + "\"");
    UI_CHECK(box.caption == L"Quendrel", "caption \"" + Narrow(box.caption) + "\"");
    UI_CHECK(box.icon == L"stop", "the report shows the icon: " + Narrow(box.icon));
    UI_CHECK(app.NoMessageBoxWithin(500ms), "a message followed the report");
    ExpectPanelHidden(app);
    // The failed export must neither cut short nor delete the earlier file, although the disk
    // filled up while the new text was being written.
    UI_CHECK(ReadFile(output) == "earlier output", "the earlier output changed");
    UI_CHECK(EntriesIn(folder) == 2, "a temporary file was left behind");
    // The dialog goes on: the same file exports again with the same report.
    app.ClickSave();
    UI_CHECK(app.NextMessageBox().icon == L"stop", "no stop report the second time");
}

void AboutBox(const Environment& env) {
    const fs::path folder = Folder(env, "about");
    const fs::path input = WriteFile(folder / "beep.wav", CanonicalWav(kSamples23));
    AppSession app(env.app, env.probe);
    OpenWave(app, input);

    const std::wstring menu = app.probe().SystemMenu(app.main());
    // SystemMenu gives one line per item, so this finds the separator directly followed by the
    // About item. Its id 16 is the 0x10 posted below to choose it.
    UI_CHECK(menu.find(L"-\t0\n&About Quendrel...\t16\n") != std::wstring::npos,
             "no separator and About item in the system menu: " + Narrow(menu));
    // 61536 is 0xF060, the value of SC_CLOSE.
    UI_CHECK(menu.find(L"\t61536\n") != std::wstring::npos, "the standard Close item is gone");

    // Posted, because a sent message might not return until the modal about box is closed, and the
    // driver has to close it.
    PostMessageW(app.main(), WM_SYSCOMMAND, 0x10, 0);
    HWND about = app.WaitForDialog(L"About Quendrel");
    UI_CHECK(GetWindow(about, GW_OWNER) == app.main(), "the about box is not owned by the main dialog");
    UI_CHECK(!IsWindowEnabled(app.main()), "the main dialog is enabled while the about box is open");
    bool versionShown = false;
    for (HWND child = GetWindow(about, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        // All the children are searched by text, so the check does not depend on a control id.
        // Once found, the flag stays true.
        versionShown = versionShown || TextOf(child) == L"Quendrel, Version 1.0";
    }
    UI_CHECK(versionShown, "the about box does not name the version");
    Screenshot(env.screenshots, "about-box");
    Click(GetDlgItem(about, IDOK));
    // Both conditions are needed: the next step clicks Save, and the main dialog has to be enabled
    // again for that.
    UI_CHECK(WaitUntil([&] { return !IsWindowVisible(about) && IsWindowEnabled(app.main()); }),
             "the about box did not return to the main dialog");

    // The selection survived.
    app.ClickSave();
    ExpectBox(app, L"Success to save data!\n");
}

}  // namespace

std::vector<Scenario> AllScenarios() {
    // An empty reason means that the scenario runs; any other text is printed by main after SKIP.
    const auto always = [](const Environment&) { return std::string(); };
    // Scenarios run in this order, and a new one takes part only once it is listed here. The names
    // are what --only searches and what the result lines print.
    return {
        {"start-up shows the banner and two buttons; Escape ends", StartUp, always},
        {"the close box ends the program", CloseBoxEnds, always},
        {"Enter presses the focused button", EnterPressesTheFocusedButton, always},
        {"resizing the frame moves no control", ResizingMovesNothing, always},
        {"arguments are ignored", ArgumentsIgnored, always},
        {"a canonical file is exported byte for byte", CanonicalExport, always},
        {"exporting twice replaces the output; the bar continues", ExportTwice, always},
        {"cancel after a selection clears it", CancelClearsSelection, always},
        {"a non-wave file stays selected and exports", NonWaveStaysSelected, always},
        {"a typed name that does not exist", MissingNameTyped, always},
        {"no data chunk: reported, no output, no panel", NoDataChunk, always},
        {"label and bar show during a long export", PanelDuringLongExport, always},
        {"a read-only earlier output is kept", ReadOnlyOutputKept, always},
        {"an output held open or shadowed by a folder is kept", OutputThatMayNotBeReplaced, always},
        {"names with spaces, non-ASCII letters and 259 characters", HostileNames, always},
        {"a typed folder or empty name keeps the open dialog open", FolderOrNothingTyped, always},
        {"disk full: stop report, panel hidden, earlier output kept", DiskFullReport,
         [](const Environment& env) {
             // The path is empty unless the driver was given --full-disk, so without it the
             // scenario is counted as skipped, not failed.
             return env.fullDisk.empty() ? std::string("no small filesystem could be mounted here") : std::string();
         }},
        {"the About item opens the about box and returns", AboutBox, always},
    };
}

}  // namespace ui
