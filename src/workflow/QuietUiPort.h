#pragma once

// A UI port that asks nobody anything: every chooser is cancelled, every question answered No.
// For runs where nobody sits at the screen and no answer is scripted (benchmarks, fuzzing).

#include "UiPort.h"

class TQuietUiPort : public TUiPort {
public:
    std::optional<TChooserAnswer> ChooseFolder(const TChooserRequest &) override { return std::nullopt; }
    void ShowMessage(const QString &) override {}
    bool Confirm(const QString &) override { return false; }
    void Hourglass(int) override {}
    void SetOfferSaved(bool) override {}
    void SetCompositeTender(bool) override {}
};
