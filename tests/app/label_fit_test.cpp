// Widening a static text that its box would cut: as far as its text needs,
// within the free space to its right.
#include <QtTest>

#include "label_fit.h"

using framework::ControlBox;
using framework::FittedLabelRight;

class LabelFitTest : public QObject {
  Q_OBJECT

 private slots:
  void widensIntoTheFreeSpaceOnly() {
    // Boxes read as left, top, right, bottom. FittedLabelRight returns the label's new right edge.
    const ControlBox label{10, 20, 60, 32};  // 50 pixels wide
    const ControlBox editRight{70, 18, 200, 34};
    const ControlBox editBelow{20, 40, 300, 52};
    const ControlBox controlLeft{0, 20, 9, 32};
    const ControlBox groupAround{5, 5, 150, 100};
    const ControlBox overlapping{50, 20, 90, 32};
    const struct {
      const char* name;
      int textWidth;
      std::vector<ControlBox> others;
      int clientWidth;
      int right;
    } cases[] = {
        {"text that fits keeps the box", 40, {editRight}, 400, 60},
        {"free space: as wide as the text", 55, {editBelow, controlLeft}, 400, 65},
        {"the next control on the same lines stops it", 100, {editRight}, 400, 70},
        {"a control on other lines does not", 100, {editBelow}, 400, 110},
        {"the group box around it stops it", 200, {groupAround}, 400, 150},
        {"the dialog's edge stops it", 500, {}, 300, 300},
        {"the nearest of several stops it", 300, {groupAround, editRight, editBelow}, 400, 70},
        {"a control that overlaps it already: no wider", 100, {overlapping}, 400, 60},
        {"never narrower, even past the edge", 80, {}, 40, 60},
    };
    // The row's name is the failure message, so a failure shows which rule broke.
    for (const auto& c : cases) {
      QVERIFY2(FittedLabelRight(label, c.textWidth, c.others, c.clientWidth) == c.right, c.name);
    }
  }
};

QTEST_GUILESS_MAIN(LabelFitTest)
#include "label_fit_test.moc"
