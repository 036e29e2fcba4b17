#pragma once

// What a supplier wants to know of a medium before sending it: the files the office needs, each
// dataset's records, whether it is the economic medium (prices) or the technical one (all prices
// zero), and anything that stops it from being submitted. The files are read as they are; nothing
// is loaded into the offer in memory.

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

struct TMediumCheck {
    enum class Kind { Unknown, Economic, Technical };

    struct DataSetFile {
        QString name;
        std::optional<int> records;   // none: missing or unreadable
        bool required = false;
    };

    Kind kind = Kind::Unknown;
    std::vector<DataSetFile> files;   // in the order a medium is written
    QStringList problems;             // each stops the medium from being submitted (Greek)
    QStringList notes;                // worth knowing, stops nothing (Greek)

    bool Submittable() const { return problems.isEmpty(); }
};

TMediumCheck CheckMedium(const QString &folder);
