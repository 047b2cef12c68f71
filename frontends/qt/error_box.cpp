// The error box.
#include "frontends/qt/error_box.h"

#include <QMessageBox>

#include "ui/design.h"

namespace qm::qt {

void ShowErrorBox(QWidget* owner, const std::string& text) {
  QMessageBox box(QMessageBox::Critical, QString::fromUtf8(design::kErrorTitle),
                  QString::fromUtf8(text), QMessageBox::Ok, owner);
  // The object name lets the box be found with findChild.
  box.setObjectName("ErrorBox");
  // Plain text, so a message containing '<' is not read as markup.
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

}  // namespace qm::qt
