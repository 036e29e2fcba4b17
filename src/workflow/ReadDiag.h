#pragma once

// Reading a tender package: the reference tables, the offer datasets refilled record by record with
// every rule of the offer module active, the tender's components attached to the offer lines, and
// the version record. The five copy routines serve the work-file reload and the medium reader too.

#include "DataPacket.h"

#include <QString>

#include <functional>

class TDmBrief;
class TdmPromLookup;
class TovClient;
class TPacketPrefetch;
class TUiPort;

// 1: the reference tables come from the files of the package, work folder or medium being read.
extern unsigned char SupplierMode;

// Copy routines: refill the target from the file of the same name in folder (which ends in a
// separator). They raise on a missing or unreadable file and on any error while copying.
// beforeInsert hears of each record of the file before it is copied. With `ahead`, the file is
// taken from those it decodes ahead on its thread.
TovClient *ReadProsforesM(TDmBrief &brief, const QString &folder, TPacketPrefetch *ahead = nullptr);
TovClient *ReadProsforesD(TDmBrief &brief, const QString &folder,
                          const std::function<void(TovClient &)> &beforeInsert = {}, TPacketPrefetch *ahead = nullptr);
TovClient *ReadSupplier(TDmBrief &brief, const QString &folder, TPacketPrefetch *ahead = nullptr);
TovClient *ReadProsfPapers(TDmBrief &brief, const QString &folder, TPacketPrefetch *ahead = nullptr);
TovClient *ReadProsfEidhAntal(TDmBrief &brief, const QString &folder, TPacketPrefetch *ahead = nullptr);

// The copy routine's work on a packet already read: every record of the packet inserted into the
// target field by field with its rules active. `beforeInsert` sees the source on the record about
// to be copied.
TovClient *CopyFromPacket(TovClient &target, const packet::DataPacket &packet,
                          const std::function<void(TovClient &source)> &beforeInsert = {});
// The documents dataset made ready for a refill, as ReadProsfPapers does before copying.
void PrepareProsfPapers(TDmBrief &brief);

// Gives every offer line a new local key and creates its components from the tender's ones;
// lineDone hears of each line before it is done.
void AttachLineComponents(TDmBrief &brief, const std::function<void(int done, int total)> &lineDone = {});

// Loads every reference table of the package from folder, each in a guard that ignores errors.
void LoadPackageLookups(TdmPromLookup &lookups, const QString &folder, TPacketPrefetch *ahead = nullptr);

// The menu command "&Ανάγνωση προκήρυξης...": asks for the folder, then reads the package. Errors
// of the steps that must succeed propagate; false when the user cancelled the chooser.
bool ReadTenderPackage(TUiPort &ui, TDmBrief &brief, TdmPromLookup &lookups);
// The same read from a folder already chosen (and made current).
void ReadTenderFolder(TUiPort &ui, TDmBrief &brief, TdmPromLookup &lookups, const QString &folder);
