#include "dialog_user_host.h"

#include "framework.h"
#include "main_dlg.h"
#include "prompts.h"

vidmend::PromptAnswer DialogUserHost::AskAbortRetryIgnore(const std::string& text) {
  const int answer = MessageBoxA(nullptr, text.c_str(), vidmend::kPromptCaption,
                                 MB_ABORTRETRYIGNORE | MB_ICONQUESTION | MB_DEFBUTTON1);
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
  if (g_mainDlg != nullptr) g_mainDlg->SetDlgItemText(labelId, text.c_str());
}

void DialogUserHost::CopyProgress(std::uint64_t bytesSoFar) {
  (void)bytesSoFar;
  framework::ProcessPaintMessages();
}
