// Shared fixtures of the dialog program's tests: a private settings home, the
// stored values, recorded message boxes, the folders of a pass and the widgets
// of a dialog.
#pragma once

#include <QApplication>
#include <QtWidgets>
#include <QTemporaryDir>
#include <QWidget>
#include <deque>
#include <string>
#include <vector>

#include "framework.h"
#include "framework_testing.h"
#include "qt_window.h"
#include "resource.h"
#include "settings_key.h"
#include "settings_store.h"

// Points the per-user settings at a fresh folder for the life of the object.
class TempConfigHome {
 public:
  TempConfigHome() {
    m_previous = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", m_dir.path().toUtf8());
  }
  ~TempConfigHome() { qputenv("XDG_CONFIG_HOME", m_previous); }
  QString Path() const { return m_dir.path(); }
  QString SettingsFile() const { return m_dir.path() + "/VidmendByQuillon/Settings.ini"; }

 private:
  QTemporaryDir m_dir;
  QByteArray m_previous;
};

inline void StoreSetting(const char* name, const std::string& text) {
  vidmend::SettingsKey key = nullptr;
  vidmend::SettingsKeyCreate(vidmend::kSettingsKeyName, vidmend::kKeyReadWrite, &key);
  vidmend::SettingsKeySet(key, name, vidmend::kRegSz, text.c_str(),
                          static_cast<std::uint32_t>(text.size() + 1));
  vidmend::SettingsKeyClose(key);
}

// The stored text, or "<missing>".
inline std::string StoredSetting(const char* name) {
  vidmend::SettingsKey key = nullptr;
  vidmend::SettingsKeyCreate(vidmend::kSettingsKeyName, vidmend::kKeyRead, &key);
  std::uint32_t size = 0;
  std::string result = "<missing>";
  if (vidmend::SettingsKeyQuery(key, name, nullptr, nullptr, &size) == 0) {
    std::string data(size, '\0');
    vidmend::SettingsKeyQuery(key, name, nullptr, data.data(), &size);
    result = std::string(data.c_str());
  }
  vidmend::SettingsKeyClose(key);
  return result;
}

// Records every message box and answers from a queue (IDOK once it is empty).
class MessageBoxRecorder {
 public:
  explicit MessageBoxRecorder(std::deque<int> answers = {}) : m_answers(std::move(answers)) {
    framework::SetMessageBoxHook([this](const framework::MessageBoxCall& call) {
      calls.push_back(call);
      if (onBox) onBox(call);
      if (m_answers.empty()) return IDOK;
      const int answer = m_answers.front();
      m_answers.pop_front();
      return answer;
    });
  }
  ~MessageBoxRecorder() { framework::SetMessageBoxHook({}); }

  std::vector<framework::MessageBoxCall> calls;
  std::function<void(const framework::MessageBoxCall&)> onBox;

 private:
  std::deque<int> m_answers;
};

inline void WriteFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

// A source and a target folder of a pass, in a fresh temporary folder.
class PassFolders {
 public:
  PassFolders() : source(m_dir.path() + "/card"), target(m_dir.path() + "/videos") {
    QDir().mkpath(source);
    QDir().mkpath(target);
  }
  QString Path() const { return m_dir.path(); }

  // Fills the dialog's fields to copy mpg files from source to target.
  void FillFields(CWnd& dialog) const {
    dialog.SetDlgItemText(IDC_FROM_DIRECTORY, source.toUtf8().constData());
    dialog.SetDlgItemText(IDC_FROM_EXTENSION, "mpg");
    dialog.SetDlgItemText(IDC_TO_DIRECTORY, target.toUtf8().constData());
    dialog.SetDlgItemText(IDC_TO_EXTENSION, "mpg");
  }

 private:
  QTemporaryDir m_dir;

 public:
  const QString source;
  const QString target;
};

template <typename Widget = QWidget>
Widget* ControlOf(const CWnd& dialog, int id) {
  framework::DialogWindow* window = framework::DialogWindowOf(dialog.m_hWnd);
  return window ? qobject_cast<Widget*>(window->Control(id)) : nullptr;
}

inline std::string TextOf(const CWnd& dialog, int id) {
  CString text;
  dialog.GetDlgItemText(id, text);
  return text.str();
}
