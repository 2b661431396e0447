#pragma once
// sinc — "Sincronização com NXR e Tavrel": stages the members of the census
// export that the register lacks, lets the user number them (and change their
// admission date and amounts) in a grid, and imports them. The computation is
// in forms/members/import.h.
#include "platform/decimal.h"
#include "ui/form.h"

#include <QAbstractTableModel>
#include <QDate>
#include <QVector>

class QProgressBar;
class QPushButton;
class QTableView;
class QToolButton;

namespace zrm {

class MaskedEdit;

// The staged rows of bksinc as the grid shows them, in the order of tag
// `bksinc`; an edit is written to its bksinc row at once.
class StagingModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit StagingModel(Db &db, QObject *parent = nullptr);

    // Re-reads bksinc. False (and lastError()) when it cannot be read.
    bool reload();
    void clear();
    QString lastError() const { return error_; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation o, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // Edit role values: numero qint64 (0..99999), data_adm a real QDate,
    // amounts zrm::Decimal (0 or more). Anything else is refused.
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

private:
    struct Row {
        qint64 rowid = 0;
        qint64 numero = 0;
        qint64 fed = 0;
        QString nome;
        QDate data_adm;
        Decimal quota, quotaf, seguro;
    };
    Db &db_;
    QVector<Row> rows_;
    QString error_;
};

class SincForm : public Form {
    Q_OBJECT
public:
    SincForm();
    ~SincForm() override;

    StagingModel *staging() const { return model_; }
    // A folder the picker returned, as the field shows it: under a mapped
    // drive in drive form ("C:\\VKT"), otherwise as it is.
    static QString folderText(const QString &chosen);

protected:
    void opened() override;

private:
    void pickFolder(MaskedEdit *field, const QString &caption, const QString &startDir);
    // The checks on the folders; false when one failed (its message is queued).
    bool folderCheck();
    // Loads the export; messages through fail().
    void load();
    // The form's own move of the focus into the grid: its folder check first.
    void toGrid();
    void runImport();
    void setGridEnabled(bool on);
    void showProgress();
    void progress(qint64 done, qint64 total);

    MaskedEdit *xnxr = nullptr;
    MaskedEdit *xtavrel = nullptr;
    QToolButton *vis_nxr = nullptr;
    QToolButton *vis_tavrel = nullptr;
    QPushButton *carregar = nullptr;
    QTableView *grelha = nullptr;
    QPushButton *guardar = nullptr;
    QPushButton *sair = nullptr;
    QProgressBar *progresso = nullptr;
    StagingModel *model_ = nullptr;
    QString nxrStart_, tavrelStart_;
    bool gridFocusPending_ = false;
};

} // namespace zrm
