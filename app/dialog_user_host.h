// The user as the copy pass sees it from the main dialog: unowned Abort / Retry
// / Ignore questions, the status labels of g_mainDlg, and painting kept alive
// while the pass holds the thread.
#pragma once

#include "host.h"

class DialogUserHost : public vidmend::UserHost {
 public:
  vidmend::PromptAnswer AskAbortRetryIgnore(const std::string& text) override;
  void SetStatusLabel(int labelId, const std::string& text) override;
  void CopyProgress(std::uint64_t bytesSoFar) override;
};
