#include "ScriptedFileDialogs.h"

QString ScriptedFileDialogs::saveFileName(QWidget*, const SaveRequest& request) {
    requests.append(request);
    return answers.isEmpty() ? QString() : answers.takeFirst();
}
