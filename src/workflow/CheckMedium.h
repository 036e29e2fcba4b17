#pragma once

// What a supplier wants to know of a medium before sending it: the files the office needs, each
// dataset's records, whether it is the economic medium (prices) or the technical one (all prices
// zero), and anything that stops it from being submitted, named by file, line and field. The files
// are read as they are; nothing is loaded into the offer in memory.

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

// Checks one medium. Without `expected` its kind is told from its lines (most of them priced:
// economic; most of them at zero: technical, and each price left on it is a problem); with it,
// the medium is checked as that kind.
TMediumCheck CheckMedium(const QString &folder, std::optional<TMediumCheck::Kind> expected = std::nullopt);

// The economic and the technical medium of one offer: each checked as its kind, then the two
// compared (the same offer header and participants, the same lines, components and spare parts,
// and prices at zero exactly where the technical medium zeroes them).
struct TMediaPairCheck {
    TMediumCheck economic;
    TMediumCheck technical;
    QStringList problems;   // where the two are not one offer (Greek)

    bool Submittable() const { return economic.Submittable() && technical.Submittable() && problems.isEmpty(); }
};
TMediaPairCheck CheckMediaPair(const QString &economicFolder, const QString &technicalFolder);
