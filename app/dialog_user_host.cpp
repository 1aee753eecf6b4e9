/*
 * Bridges a copy pass to the main dialog: each engine report is first recorded by PassRecorder,
 * then ShowProgress turns the record into a window title and a taskbar state, writing only what
 * changed since it was last shown. BeginPass must come before the pass, since it resets the record
 * and captures the window's own title that every progress title is built on; EndPass puts that
 * title back.
 */
#include "dialog_user_host.h"

#include "main_dlg.h"
#include "progress_title.h"
#include "prompts.h"

DialogUserHost::DialogUserHost(CWnd& window) : m_window(window) {}

void DialogUserHost::BeginPass(const vidmend::CopyOptions& options, std::uint64_t files,
                               std::uint64_t bytes) {
  BeginRecord(options, files, bytes);
  CString title;
  m_window.GetWindowText(title);
  // The shown title starts as the window's own, so ShowProgress writes the title only once the
  // text really differs.
  m_title = title.str();
  m_shownTitle = m_title;
}

void DialogUserHost::EndPass(bool completed) {
  // Only a false is recorded: a true leaves any Abort already noted by FileFinished in place.
  if (!completed) Record().completed = false;
  if (m_shownTitle != m_title) m_window.SetWindowText(m_title.c_str());
  m_shownTitle = m_title;
}

vidmend::PromptAnswer DialogUserHost::AskAbortRetryIgnore(const std::string& text) {
  // The taskbar shows Paused while the question is open; the shown state and percent stay
  // untouched, so the display is put back exactly as it was afterwards.
  framework::ShowTaskProgress(m_window, framework::TaskProgress::Paused, m_shownPercent);
  const int answer = MessageBoxA(nullptr, text.c_str(), vidmend::kPromptCaption,
                                 MB_ABORTRETRYIGNORE | MB_ICONQUESTION | MB_DEFBUTTON1);
  framework::ShowTaskProgress(m_window, m_shownState, m_shownPercent);
  switch (answer) {
    case IDABORT:
      return vidmend::PromptAnswer::Abort;
    case IDIGNORE:
      return vidmend::PromptAnswer::Ignore;
    default:
      // Any other answer counts as Retry.
      return vidmend::PromptAnswer::Retry;
  }
}

void DialogUserHost::SetStatusLabel(int labelId, const std::string& text) {
  // g_mainDlg stays null until the first Copy Files, so a label set before then is dropped.
  if (g_mainDlg != nullptr) g_mainDlg->SetDlgItemText(labelId, text.c_str());
}

void DialogUserHost::CopyStarted(const std::string& sourcePath, const std::string& targetPath) {
  PassRecorder::CopyStarted(sourcePath, targetPath);
  ShowProgress();
}

void DialogUserHost::CopyProgress(std::uint64_t bytesSoFar) {
  PassRecorder::CopyProgress(bytesSoFar);
  ShowProgress();
  // The pass holds the thread, so without this the window would not repaint during a long file.
  framework::ProcessPaintMessages();
}

void DialogUserHost::FileFinished(const vidmend::FileReport& report) {
  PassRecorder::FileFinished(report);
  ShowProgress();
}

framework::TaskProgress DialogUserHost::RunningState() const {
  // One skipped file turns the taskbar to its error state for the rest of the pass.
  return Record().skipped.empty() ? framework::TaskProgress::Normal
                                  : framework::TaskProgress::Error;
}

void DialogUserHost::ShowProgress() {
  const PassRecord& record = Record();
  if (record.fileNumber == 0) return;  // no copy under way yet
  const std::string title = ProgressTitle(record.fileNumber, record.filesPlanned,
                                          record.bytesDone, record.bytesPlanned, m_title);
  if (title != m_shownTitle) {
    m_window.SetWindowText(title.c_str());
    m_shownTitle = title;
  }
  const int percent = PercentDone(record.bytesDone, record.bytesPlanned);
  const framework::TaskProgress state = RunningState();
  // A byte count that does not move the whole percent causes no taskbar call.
  if (percent != m_shownPercent || state != m_shownState) {
    framework::ShowTaskProgress(m_window, state, percent);
    m_shownPercent = percent;
    m_shownState = state;
  }
}
