// The user as the copy pass sees it from the main dialog: unowned Abort / Retry
// / Ignore questions, the status labels of g_mainDlg, painting kept alive
// while the pass holds the thread, and the pass's progress in the window's
// title and on its taskbar button. What the pass reports is recorded for the
// box at its end.
#pragma once

#include <string>

#include "framework.h"
#include "pass_recorder.h"

class DialogUserHost : public PassRecorder {
 public:
  // Shows progress on window, whose title it keeps to put back.
  explicit DialogUserHost(CWnd& window);

  // Before the pass: its options and what it is planned to take.
  void BeginPass(const vidmend::CopyOptions& options, std::uint64_t files, std::uint64_t bytes);
  // After it: whether it ran to its end. The title is the window's own again.
  void EndPass(bool completed);

  vidmend::PromptAnswer AskAbortRetryIgnore(const std::string& text) override;
  void SetStatusLabel(int labelId, const std::string& text) override;
  void CopyStarted(const std::string& sourcePath, const std::string& targetPath) override;
  void CopyProgress(std::uint64_t bytesSoFar) override;
  void FileFinished(const vidmend::FileReport& report) override;

 private:
  // The title and taskbar button, where what they show has changed.
  void ShowProgress();
  framework::TaskProgress RunningState() const;

  CWnd& m_window;
  std::string m_title;
  std::string m_shownTitle;
  int m_shownPercent = -1;
  framework::TaskProgress m_shownState = framework::TaskProgress::None;
};
