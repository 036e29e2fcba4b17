#pragma once

// The per-agency breakdown: how the requested quantity of the current item is split among the
// requesting agencies and their stores. Closing it only hides it.

#include <QDialog>

class QPushButton;
class TovClient;
class TwwDBGrid;

class TfrmAnalytikoForeon : public QDialog {
    Q_OBJECT
public:
    TfrmAnalytikoForeon(TovClient *agencyLines, QWidget *owner);

    QPushButton *Button1;
    TwwDBGrid *wwDBGrid2;
};
