// The labels Qt's own file dialog shows (its widget form, as on a desktop without a native one).
#pragma once

#include <QFileDialog>
#include <QLabel>
#include <QStringList>

namespace qtdialogs
{
inline QStringList FileDialogLabels()
{
    QFileDialog dialog;
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    QStringList labels;
    for (const QLabel* label : dialog.findChildren<QLabel*>())
        labels << label->text();
    return labels;
}
} // namespace qtdialogs
