// app/ovs_convert/demo_pair.cpp
// The demo's directories, designer projects and registry entries.
#include "app/ovs_convert/demo_pair.h"

#include <filesystem>

#include "platform/fs/file_system.h"
#include "platform/registry/settings_registry.h"

namespace ovs_convert::demo {
namespace {

constexpr const char* kBase = "Software\\TEMBRAX GmbH\\Orvella\\4.0";

void Write(const std::string& windows_path, const std::vector<std::string>& utf8_lines) {
    std::vector<std::string> lines;
    for (const std::string& l : utf8_lines) lines.push_back(platform::fs::Utf8ToCp1252(l));
    platform::fs::FileSystem::Instance().WriteLines(windows_path, lines);
}

// A designer project file as the designer writes it; the start form, forms, a module and a class.
std::vector<std::string> ProjectFile(const std::string& name, const std::vector<std::string>& entries) {
    std::vector<std::string> lines{"Type=Exe",
                                   "Reference=*\\G{00020430-0000-0000-C000-000000000046}#2.0#0#"
                                   "C:\\Windows\\System32\\stdole2.tlb#OLE Automation",
                                   "Object={6B7E6392-850A-101B-AFC0-4210102A8DA7}#1.3#0; comctl32.ocx"};
    lines.insert(lines.end(), entries.begin(), entries.end());
    std::vector<std::string> tail{"Startup=\"FStart\"",
                                  "HelpFile=\"\"",
                                  "Title=\"" + name + "\"",
                                  "ExeName32=\"" + name + ".exe\"",
                                  "Command32=\"\"",
                                  "Name=\"" + name + "\"",
                                  "HelpContextID=\"0\"",
                                  "CompatibleMode=\"0\"",
                                  "MajorVer=1",
                                  "MinorVer=2",
                                  "RevisionVer=0",
                                  "AutoIncrementVer=0",
                                  "ServerSupportFiles=0",
                                  "VersionCompanyName=\"Muster Anlagenbau GmbH\"",
                                  "CompilationType=0",
                                  "OptimizationType=0",
                                  "",
                                  "[Orvella]",
                                  "ProjectName=" + name,
                                  "ProjectType=" + std::string(name == kServer ? "Server" : "Client")};
    lines.insert(lines.end(), tail.begin(), tail.end());
    return lines;
}

// A form whose description names its project (the start form's ProjectName property and the
// prefixes of the project's own controls), then its code.
std::vector<std::string> FormFile(const std::string& form, const std::string& project,
                                  const std::string& caption, bool start) {
    std::vector<std::string> lines{"VERSION 5.00",
                                   "Begin VB.Form " + form,
                                   "   Caption         =   \"" + caption + "\"",
                                   "   ClientHeight    =   6165",
                                   "   ClientLeft      =   60",
                                   "   ClientTop       =   450",
                                   "   ClientWidth     =   9480",
                                   "   ScaleHeight     =   6165",
                                   "   ScaleWidth      =   9480"};
    if (start) {
        lines.insert(
            lines.end(),
            {"   Begin " + project + ".OVRuntime ovrMain", "      ProjectName     =   \"" + project + "\"",
             "      Left            =   120", "      Top             =   120", "   End"});
    }
    lines.insert(lines.end(), {"   Begin " + project + ".OVButton cmdQuittieren",
                               "      Caption         =   \"Störung quittieren\"",
                               "      Height          =   495",
                               "      Left            =   240",
                               "      TabIndex        =   0",
                               "      Top             =   5400",
                               "      Width           =   2055",
                               "   End",
                               "End",
                               "Attribute VB_Name = \"" + form + "\"",
                               "Attribute VB_GlobalNameSpace = False",
                               "Attribute VB_Creatable = False",
                               "Attribute VB_PredeclaredId = True",
                               "Attribute VB_Exposed = False",
                               "Option Explicit",
                               "",
                               "Private Sub cmdQuittieren_Click()",
                               "    ' Quittiert die anstehende Störung im Projekt " + project + ".",
                               "    AlarmeQuittieren",
                               "End Sub"});
    return lines;
}

std::vector<std::string> ModuleFile(const std::string& module, const std::string& body) {
    return {"Attribute VB_Name = \"" + module + "\"", "Option Explicit", "", body};
}

std::vector<std::string> ClassFile(const std::string& cls, const std::string& body) {
    return {"VERSION 1.0 CLASS",
            "BEGIN",
            "  MultiUse = -1  'True",
            "END",
            "Attribute VB_Name = \"" + cls + "\"",
            "Attribute VB_GlobalNameSpace = False",
            "Attribute VB_Creatable = True",
            "Attribute VB_PredeclaredId = False",
            "Attribute VB_Exposed = True",
            "Option Explicit",
            "",
            body};
}

void WriteMachine(const std::string& key, const std::string& name, const std::string& value) {
    platform::registry::SettingsRegistry().GetRegistry().WriteValue(platform::registry::kHKeyLocalMachine,
                                                                    key, name, value, 1);
}

}  // namespace

// Joined with the host's own separator, so that the demo names its files in one style on either host.
std::string DriveDir(const std::string& work_dir) { return (std::filesystem::path(work_dir) / "c").string(); }
std::string RegistryFile(const std::string& work_dir) {
    return (std::filesystem::path(work_dir) / "registry.reg").string();
}

bool BuildPair(const std::string& work_dir, std::string& error) {
    auto& fs = platform::fs::FileSystem::Instance();
    for (const char* dir : {"Orvella", "Orvella\\Templates", "Orvella\\Templates\\Projects",
                            "Orvella\\Templates\\Projects\\Single2", "Projekte", "Projekte\\Gemeinsam",
                            "Projekte\\Anlage_Client", "Projekte\\Anlage_Server"})
        fs.CreateFolder(std::string("C:\\") + dir);
    Write("C:\\Orvella\\Templates\\Projects\\Single2\\Single2.txt", {"Vorlage für Single-Projekte"});

    const std::string client = std::string("C:\\Projekte\\") + kClient;
    const std::string server = std::string("C:\\Projekte\\") + kServer;
    Write(client + "\\" + kClient + ".vbp",
          ProjectFile(kClient, {"Form=FStart.frm", "Form=FBedienung.frm", "Form=..\\Gemeinsam\\FHilfe.frm",
                                "Module=MAllgemein; MAllgemein.bas", "Class=cAlarmListe; cAlarmListe.cls"}));
    Write(client + "\\FStart.frm", FormFile("FStart", kClient, "Anlage Übersicht", true));
    Write(client + "\\FBedienung.frm", FormFile("FBedienung", kClient, "Bedienung Kessel 1", false));
    Write(client + "\\MAllgemein.bas", ModuleFile("MAllgemein", "Public Sub AlarmeQuittieren()\r\nEnd Sub"));
    Write(client + "\\cAlarmListe.cls", ClassFile("cAlarmListe", "Public Anzahl As Long"));
    Write("C:\\Projekte\\Gemeinsam\\FHilfe.frm", FormFile("FHilfe", kClient, "Hilfe", false));

    Write(server + "\\" + kServer + ".vbp",
          ProjectFile(kServer,
                      {"Form=FStart.frm", "Module=MFormeln; MFormeln.bas", "Class=cRezept; cRezept.cls"}));
    Write(server + "\\FStart.frm", FormFile("FStart", kServer, "Server Formeln", true));
    Write(server + "\\MFormeln.bas", ModuleFile("MFormeln",
                                                "Public Function Durchfluss(ByVal dP As Double) As Double\r\n"
                                                "    Durchfluss = Sqr(dP) * 12.5\r\nEnd Function"));
    Write(server + "\\cRezept.cls",
          ClassFile("cRezept", "Public Function Füllstand() As Double\r\nEnd Function"));

    if (!MakeProjectDatabase(*fs.ToHost(client) + "/" + kClient + ".ovs", false, error)) return false;
    if (!MakeProjectDatabase(*fs.ToHost(server) + "/" + kServer + ".ovs", true, error)) return false;

    WriteMachine(kBase, "Path", "C:\\Orvella");
    WriteMachine(kBase, "LCID", "1031");
    WriteMachine(std::string(kBase) + "\\Projects\\" + kClient, "Path", client);
    WriteMachine(std::string(kBase) + "\\Projects\\" + kServer, "Path", server);
    platform::registry::SettingsRegistry().GetRegistry().WriteValue(
        platform::registry::kHKeyCurrentUser, kBase, "DefaultProjectsPath", "C:\\Projekte", 1);
    (void)work_dir;
    return true;
}

}  // namespace ovs_convert::demo
