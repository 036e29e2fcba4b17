#pragma once

#include <QString>

#include <utility>

class TovClient;

// Names the dataset that data-aware widgets show and edit. AutoEdit: typing into a bound control
// puts the dataset into edit mode by itself.
class TDataSource {
public:
    explicit TDataSource(QString name, TovClient *dataSet = nullptr, bool autoEdit = true)
        : Name(std::move(name)), DataSet(dataSet), AutoEdit(autoEdit) {}

    QString Name;
    TovClient *DataSet = nullptr;
    bool AutoEdit = true;
    bool Enabled = true;
};
