#include "support/conversion_report.h"

#include <cstdio>
#include <fstream>
#include <functional>
#include <string_view>

#include "support/run_counts.h"

namespace support {

namespace {

const char* OutcomeWord(Outcome outcome) {
    switch (outcome) {
        case Outcome::kClean:
            return "erfolgreich";
        case Outcome::kWarnings:
            return "mit Warnungen abgeschlossen";
        case Outcome::kFailed:
            break;
    }
    return "nicht abgeschlossen";
}

const char* OutcomeKey(Outcome outcome) {
    switch (outcome) {
        case Outcome::kClean:
            return "clean";
        case Outcome::kWarnings:
            return "warnings";
        case Outcome::kFailed:
            break;
    }
    return "failed";
}

const char* ChangeWord(Change change) {
    switch (change) {
        case Change::kAdded:
            return "hinzugefügt";
        case Change::kOverwritten:
            return "überschrieben";
        case Change::kKept:
            break;
    }
    return "behalten";
}

const char* ChangeKey(Change change) {
    switch (change) {
        case Change::kAdded:
            return "added";
        case Change::kOverwritten:
            return "overwritten";
        case Change::kKept:
            break;
    }
    return "kept";
}

std::string Seconds(double dSeconds) {
    char sBuffer[32];
    std::snprintf(sBuffer, sizeof sBuffer, "%.1f", dSeconds);
    return sBuffer;
}

// A JSON string literal appended to sOut; the text is UTF-8 already, so only quotes, backslashes and
// control characters need escapes, and the runs between them are appended whole.
void AppendJson(std::string& sOut, std::string_view sText) {
    sOut += '"';
    size_t lPlain = 0;
    for (size_t i = 0; i < sText.size(); ++i) {
        const auto c = static_cast<unsigned char>(sText[i]);
        if (c >= 0x20 && c != '"' && c != '\\') continue;
        sOut.append(sText.substr(lPlain, i - lPlain));
        if (c == '"' || c == '\\') {
            sOut += '\\';
            sOut += static_cast<char>(c);
        } else {
            char sEscape[8];
            std::snprintf(sEscape, sizeof sEscape, "\\u%04x", c);
            sOut += sEscape;
        }
        lPlain = i + 1;
    }
    sOut.append(sText.substr(lPlain));
    sOut += '"';
}

std::string Json(std::string_view sText) {
    std::string sOut;
    AppendJson(sOut, sText);
    return sOut;
}

// The files no entry named, one line each: project, path, size and what became of it.
void UnlistedLines(const ReportFacts& f, const std::function<void(std::string_view)>& fnLine) {
    if (f.vUnlisted.empty()) return;
    fnLine("");
    fnLine("Dateien der Quellprojekte, die kein Eintrag nennt (" + std::to_string(f.vUnlisted.size()) + ", " +
           std::to_string(NotCopiedCount(f.vUnlisted)) + " nicht übernommen):");
    for (const UnlistedFile& u : f.vUnlisted) {
        std::string sLine = std::string("  ") + (u.sProject == "server" ? "Server" : "Client") + ": " +
                            u.sPath + " (" + std::to_string(u.lSize) + " Bytes)";
        if (!u.sCopiedTo.empty()) {
            sLine += (f.bCheckOnly ? " würde kopiert nach " : " kopiert nach ") + u.sCopiedTo;
        } else if (!u.sLeftOut.empty()) {
            sLine += " nicht kopiert: " + u.sLeftOut;
        }
        fnLine(sLine);
    }
}

}  // namespace

void ForEachReportLine(const ReportFacts& f, const std::function<void(std::string_view)>& fnLine) {
    fnLine(f.bCheckOnly ? "Prüfung einer Konvertierung (es wurde nichts geschrieben)"
                        : "Konvertierungsbericht");
    fnLine("");
    fnLine("Client-Projekt:  " + f.sClientName + "  (" + f.sClientPath + ")");
    fnLine("Server-Projekt:  " + f.sServerName + "  (" + f.sServerPath + ")");
    fnLine("Single-Projekt:  " + f.sSingleName + "  (" + f.sSinglePath + ")");
    fnLine(std::string("Bei gleichen Daten: ") +
           (f.bKeepClientData ? "Client Daten erhalten" : "Server Daten erhalten"));
    fnLine("Registry:        " + f.sRegistry);
    fnLine("Beginn:          " + f.sStarted);
    fnLine("Dauer:           " + Seconds(f.dSeconds) + " s");
    fnLine("");
    fnLine(std::string("Ergebnis: ") + OutcomeWord(f.outcome) + " (" + std::to_string(WarningCount()) +
           " Warnungen, " + std::to_string(FailureCount()) + " Fehler)");
    if (!f.bCheckOnly) {
        fnLine(f.bRegistered ? "Das Projekt ist registriert." : "Das Projekt wurde nicht registriert.");
        if (!f.sProjectAt.empty()) fnLine("Das erstellte Projekt liegt in: " + f.sProjectAt);
        if (f.outcome == Outcome::kFailed && f.vNotRestored.empty()) {
            fnLine(f.bMovedBack
                       ? "Das Projekt wurde wieder aus dem Single Projekt Verzeichnis genommen; es ist "
                         "unverändert."
                       : "Das Single Projekt Verzeichnis ist unverändert.");
        } else if (f.outcome == Outcome::kFailed) {
            fnLine(
                "Das Projekt wurde wieder aus dem Single Projekt Verzeichnis genommen, bis auf diese "
                "Dateien, "
                "die geblieben sind:");
            for (const std::string& s : f.vNotRestored) fnLine("  " + s);
        }
    }
    if (!f.vReplaced.empty()) {
        fnLine("");
        fnLine((f.bCheckOnly ? "Würde ersetzen (" : "Ersetzte Dateien (alte Fassung in ") +
               (f.bCheckOnly ? std::to_string(f.vReplaced.size()) + " Dateien)" : f.sBackupFolder + ")") +
               ":");
        for (const std::string& s : f.vReplaced) fnLine("  " + s);
    }
    if (!f.vRegistryValues.empty()) {
        fnLine("");
        fnLine(std::string(f.bCheckOnly ? "Würde registrieren" : "Registrierung") + " (HKEY_LOCAL_MACHINE\\" +
               f.sRegistrationKey + ", " + (f.bKeyExisted ? "ersetzt" : "neu") + "):");
        for (const RegistryChange& c : f.vRegistryValues)
            fnLine("  " + c.sName + ": " + (c.sOld ? "\"" + *c.sOld + "\"" : std::string("(keiner)")) +
                   " -> \"" + c.sNew + "\"");
        if (!f.sRegistryBefore.empty()) fnLine("Die Registrierung vor dem Lauf: " + f.sRegistryBefore);
        if (!f.sUndoRecord.empty()) fnLine("Rückgängig: ovs-convert --undo mit diesem Bericht");
    }
    UnlistedLines(f, fnLine);
    fnLine("");
    fnLine("Je Tabelle: hinzugefügt / überschrieben / behalten");
    for (const TableCounts& t : CountsPerTable()) {
        fnLine("  " + t.sTable + ": " + std::to_string(t.lAdded) + " / " + std::to_string(t.lOverwritten) +
               " / " + std::to_string(t.lKept));
    }
    if (!RunNotes().empty()) {
        fnLine("");
        fnLine("Warnungen und Fehler:");
        for (const RunNote& n : RunNotes()) {
            std::string sLine = std::string("  ") +
                                (n.severity == Severity::kWarning ? "Warnung" : "Fehler") + ": " +
                                n.sProcedure + ": ";
            if (n.lNumber != 0) sLine += std::to_string(n.lNumber) + " ";
            sLine += n.sText;
            if (!n.sConcerns.empty()) sLine += " [" + n.sConcerns + "]";
            fnLine(sLine);
        }
    }
    if (!RunNotices().empty()) {
        fnLine("");
        fnLine("Hinweise:");
        for (const RunNote& n : RunNotices())
            fnLine("  " + n.sText + (n.sConcerns.empty() ? "" : " [" + n.sConcerns + "]"));
    }
    fnLine("");
    fnLine("Einträge:");
    std::string sLine;
    ForEachChange([&](const EntryChange& c) {
        sLine.assign("  ");
        sLine.append(c.sTable).append(": ").append(ChangeWord(c.change)).append(": ").append(c.sKey);
        if (c.change == Change::kOverwritten)
            sLine.append(": ").append(c.sBefore).append(" -> ").append(c.sAfter);
        fnLine(sLine);
    });
}

std::vector<std::string> ReportLines(const ReportFacts& f) {
    std::vector<std::string> v;
    ForEachReportLine(f, [&](std::string_view sLine) { v.emplace_back(sLine); });
    return v;
}

std::string ReportText(const ReportFacts& f, std::string_view sLineEnd, std::string_view sStart) {
    // Measured first, so that a report of 100,000 entries is built at its size and not grown by
    // doubling (which holds up to three times the text while it copies).
    size_t lBytes = sStart.size();
    ForEachReportLine(f, [&](std::string_view sLine) { lBytes += sLine.size() + sLineEnd.size(); });
    std::string sText;
    sText.reserve(lBytes);
    sText.append(sStart);
    ForEachReportLine(f, [&](std::string_view sLine) { sText.append(sLine).append(sLineEnd); });
    return sText;
}

void ForEachJsonPiece(const ReportFacts& f, const std::function<void(std::string_view)>& fnPiece) {
    std::string s = "{\n";
    s += "  \"check_only\": " + std::string(f.bCheckOnly ? "true" : "false") + ",\n";
    s += "  \"client\": {\"name\": " + Json(f.sClientName) + ", \"path\": " + Json(f.sClientPath) + "},\n";
    s += "  \"server\": {\"name\": " + Json(f.sServerName) + ", \"path\": " + Json(f.sServerPath) + "},\n";
    s += "  \"single\": {\"name\": " + Json(f.sSingleName) + ", \"path\": " + Json(f.sSinglePath) + "},\n";
    s += "  \"keep\": " + Json(f.bKeepClientData ? "client" : "server") + ",\n";
    s += "  \"registry\": " + Json(f.sRegistry) + ",\n";
    s += "  \"started\": " + Json(f.sStarted) + ",\n";
    s += "  \"seconds\": " + Seconds(f.dSeconds) + ",\n";
    s += "  \"outcome\": " + Json(OutcomeKey(f.outcome)) + ",\n";
    s += "  \"exit_status\": " + std::to_string(static_cast<int32_t>(f.outcome)) + ",\n";
    s += "  \"registered\": " + std::string(f.bRegistered ? "true" : "false") + ",\n";
    s += "  \"project_at\": " + Json(f.sProjectAt) + ",\n";
    s += "  \"backup\": " + Json(f.sBackupFolder) + ",\n";
    s += "  \"replaced\": [";
    for (size_t i = 0; i < f.vReplaced.size(); ++i) s += (i ? ", " : "") + Json(f.vReplaced[i]);
    s += "],\n  \"registration\": {\"key\": " + Json(f.sRegistrationKey) +
         ", \"existed\": " + (f.bKeyExisted ? "true" : "false") + ", \"values\": [";
    for (size_t i = 0; i < f.vRegistryValues.size(); ++i) {
        const RegistryChange& c = f.vRegistryValues[i];
        s += std::string(i ? ", " : "") + "{\"name\": " + Json(c.sName) +
             ", \"old\": " + (c.sOld ? Json(*c.sOld) : std::string("null")) + ", \"new\": " + Json(c.sNew) +
             "}";
    }
    s += "], \"before_file\": " + Json(f.sRegistryBefore) + ", \"undo_record\": " + Json(f.sUndoRecord) +
         "},\n";
    s += "  \"copy_unlisted\": " + std::string(f.bCopyUnlisted ? "true" : "false") + ",\n";
    s += "  \"unlisted\": [";
    for (size_t i = 0; i < f.vUnlisted.size(); ++i) {
        const UnlistedFile& u = f.vUnlisted[i];
        s += std::string(i ? ",\n" : "\n") + "    {\"project\": " + Json(u.sProject) +
             ", \"path\": " + Json(u.sPath) + ", \"size\": " + std::to_string(u.lSize) +
             ", \"copied\": " + (u.sCopiedTo.empty() ? "false" : "true") +
             ", \"copied_to\": " + Json(u.sCopiedTo) + ", \"left_out\": " + Json(u.sLeftOut) + "}";
    }
    s += "],\n  \"tables\": [";
    const std::vector<TableCounts>& vCounts = CountsPerTable();
    for (size_t i = 0; i < vCounts.size(); ++i) {
        s += std::string(i ? ",\n" : "\n") + "    {\"table\": " + Json(vCounts[i].sTable) +
             ", \"added\": " + std::to_string(vCounts[i].lAdded) +
             ", \"overwritten\": " + std::to_string(vCounts[i].lOverwritten) +
             ", \"kept\": " + std::to_string(vCounts[i].lKept) + "}";
    }
    s += "],\n  \"notes\": [";
    for (size_t i = 0; i < RunNotes().size(); ++i) {
        const RunNote& n = RunNotes()[i];
        s += std::string(i ? ",\n" : "\n") +
             "    {\"severity\": " + Json(n.severity == Severity::kWarning ? "warning" : "failure") +
             ", \"procedure\": " + Json(n.sProcedure) + ", \"number\": " + std::to_string(n.lNumber) +
             ", \"text\": " + Json(n.sText) + ", \"concerns\": " + Json(n.sConcerns) + "}";
    }
    s += "],\n  \"notices\": [";
    for (size_t i = 0; i < RunNotices().size(); ++i) {
        const RunNote& n = RunNotices()[i];
        s += std::string(i ? ",\n" : "\n") + "    {\"text\": " + Json(n.sText) +
             ", \"concerns\": " + Json(n.sConcerns) + "}";
    }
    s += "],\n  \"entries\": [";
    fnPiece(s);
    // The entries are most of the text: each goes on as it is made.
    std::string sEntry;
    bool bFirst = true;
    ForEachChange([&](const EntryChange& c) {
        sEntry.assign(bFirst ? "\n" : ",\n");
        bFirst = false;
        sEntry.append("    {\"table\": ");
        AppendJson(sEntry, c.sTable);
        sEntry.append(", \"change\": ");
        AppendJson(sEntry, ChangeKey(c.change));
        sEntry.append(", \"key\": ");
        AppendJson(sEntry, c.sKey);
        sEntry.append(", \"before\": ");
        AppendJson(sEntry, c.sBefore);
        sEntry.append(", \"after\": ");
        AppendJson(sEntry, c.sAfter);
        sEntry.append("}");
        fnPiece(sEntry);
    });
    fnPiece("]\n}\n");
}

bool WriteReportJson(const ReportFacts& f, const std::string& sHostPath) {
    std::ofstream out(sHostPath, std::ios::binary | std::ios::trunc);
    ForEachJsonPiece(f, [&](std::string_view sPiece) {
        out.write(sPiece.data(), static_cast<std::streamsize>(sPiece.size()));
    });
    return static_cast<bool>(out.flush());
}

std::string ReportJson(const ReportFacts& f) {
    std::string s;
    ForEachJsonPiece(f, [&](std::string_view sPiece) { s.append(sPiece); });
    return s;
}

}  // namespace support
