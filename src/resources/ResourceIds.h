#pragma once

// Numeric ids of everything the viewer takes from its resource library, and
// of the commands and controls those resources refer to. Plain C++: the core
// and the resource library include it as well as the shell.
//
// Kinds have separate id spaces (string 128 and menu 128 are different
// resources); the resource kinds themselves are in ResourceFormats.h.

namespace vorlinde::res {

// ---- Commands (menu entries, tool-bar buttons, accelerators) ----

inline constexpr unsigned kCmdFileNew = 57600;            // new empty document
inline constexpr unsigned kCmdFileOpen = 57601;           // File Open dialog
inline constexpr unsigned kCmdFilePrintSetup = 57606;     // print setup
inline constexpr unsigned kCmdFilePrint = 57607;          // print with the print dialog
inline constexpr unsigned kCmdFilePrintDirect = 57608;    // print without dialog
inline constexpr unsigned kCmdFilePrintPreview = 57609;   // print preview
inline constexpr unsigned kCmdFileMruFirst = 57616;       // first entry of the recent-file list
inline constexpr unsigned kCmdFileMruCount = 4;           // recent-file entries: 57616 to 57619
inline constexpr unsigned kCmdEditCopy = 57634;           // copy the view to the clipboard
inline constexpr unsigned kCmdAppAbout = 57664;           // about dialog
inline constexpr unsigned kCmdAppExit = 57665;            // exit
inline constexpr unsigned kCmdHelpFinder = 57667;         // frame's help finder
inline constexpr unsigned kCmdContextHelp = 57669;        // frame's context help
inline constexpr unsigned kCmdHelp = 57670;               // the HTML manual (same as kCmdHelpContents)
inline constexpr unsigned kCmdDefaultHelp = 57671;        // frame's default help
inline constexpr unsigned kCmdViewToolBar = 59392;        // tool bar on or off
inline constexpr unsigned kCmdViewStatusBar = 59393;      // status bar on or off
inline constexpr unsigned kCmdHelpContents = 108;         // the HTML manual, from the Help menu
inline constexpr unsigned kCmdPreferences = 32775;        // preferences dialog
inline constexpr unsigned kCmdUpgrade = 32813;            // maker's upgrade page in the browser

inline constexpr unsigned kCmdMirrorHorizontal = 40011;   // mirror the picture left to right
inline constexpr unsigned kCmdFlipVertical = 40012;       // flip the picture upside down
inline constexpr unsigned kCmdTurnImage0 = 40037;         // turn the picture a quarter (direction 0)
inline constexpr unsigned kCmdTurnImage1 = 40038;         // turn the picture a quarter (direction 1)
inline constexpr unsigned kCmdSceneProperties = 32811;    // scene properties dialog
inline constexpr unsigned kCmdAutoSpin = 32772;           // start the auto spin
inline constexpr unsigned kCmdHomeView = 32773;           // back to the scene's starting view
inline constexpr unsigned kCmdBack = 4000;                // back to the previous scene
inline constexpr unsigned kCmdBrowseFolder = 32802;       // browse the pictures of a folder
inline constexpr unsigned kCmdNextFolderFile = 32803;     // next picture of the folder
inline constexpr unsigned kCmdPreviousFolderFile = 32804; // previous picture of the folder
inline constexpr unsigned kCmdPlaySlideShow = 32805;      // slide show through the folder
inline constexpr unsigned kCmdExportWebPage = 32798;      // export a web page with the applet viewer
inline constexpr unsigned kCmdExportWebTour = 32799;      // export the whole tour for today's browsers (a folder)
inline constexpr unsigned kCmdSaveTourAs = 32807;         // save the open tour as a world file
inline constexpr unsigned kCmdExportPackage = 32796;      // export the self-contained viewer package
inline constexpr unsigned kCmdProjectionFlat = 4002;      // projection: flat picture
inline constexpr unsigned kCmdProjectionSphere = 4003;    // projection: sphere
inline constexpr unsigned kCmdFullCylinder = 32771;       // projection: full 360-degree cylinder
inline constexpr unsigned kCmdPartialCylinder = 32780;    // projection: partial cylinder
inline constexpr unsigned kCmdObjectMovie = 32774;        // projection: object movie
inline constexpr unsigned kCmdStoryPanel = 32776;         // story panel on or off
inline constexpr unsigned kCmdFullScreen = 32830;         // the main window full screen or not

// ---- Menu, accelerators, tool bar, icon and document strings ----

inline constexpr unsigned kMainFrame = 128;               // id shared by the main menu, accelerators, tool bar, icon, document strings
inline constexpr unsigned kMenuMain = kMainFrame;         // main menu bar
inline constexpr unsigned kAccelMain = kMainFrame;        // main accelerator table
inline constexpr unsigned kToolBarMain = kMainFrame;      // main tool bar (layout; its picture is bitmap 128)
inline constexpr unsigned kToolBarSceneListIndex = 10;    // tool-bar entry the scene list replaces
inline constexpr unsigned kToolBarSceneListWidth = 140;   // width of the scene list in the tool bar, pixels

// ---- Dialog templates ----

inline constexpr unsigned kDlgPreferences = 128;          // preferences dialog
inline constexpr unsigned kDlgStoryPanel = 134;           // story panel form (one edit box)
inline constexpr unsigned kDlgExportCheckList = 236;      // export check list of files to write
inline constexpr unsigned kDlgSceneProperties = 237;      // scene properties dialog
inline constexpr unsigned kDlgStoryText = 267;            // one-field text dialog before a package export
inline constexpr unsigned kDlgPrint = 1538;               // print dialog with the print modes
inline constexpr unsigned kDlgPrintSetup = 1539;          // print setup dialog
inline constexpr unsigned kDlgAbout = 1540;               // about dialog

// ---- Controls ----

// Common dialog buttons.
inline constexpr unsigned kCtlOk = 1;                     // OK button
inline constexpr unsigned kCtlCancel = 2;                 // Cancel button

// Preferences dialog (128).
inline constexpr unsigned kCtlPrefsDefaults = 3;          // defaults button
inline constexpr unsigned kCtlPrefsInertia = 1012;        // check box: inertia (coasting)
inline constexpr unsigned kCtlPrefsAutoSpin = 1013;       // check box: spin when a picture opens
inline constexpr unsigned kCtlPrefsQuality = 1015;        // drop-down list: quality (anti-aliasing state 0, 1, 2)
inline constexpr unsigned kCtlPrefsWideView = 1016;       // check box: start with the wide (180-degree) view
inline constexpr unsigned kCtlPrefsZoomSpeed = 1031;      // slider: zoom speed, in tenths
inline constexpr unsigned kCtlPrefsAutoSpinSpeed = 1032;  // slider: auto-spin speed, in tenths
inline constexpr unsigned kCtlPrefsSpinSpeed = 1034;      // slider: drag speed, in tenths
inline constexpr unsigned kCtlPrefsWheelZoom = 1090;      // check box: the mouse wheel zooms the view
inline constexpr unsigned kCtlPrefsShowAbout = 1091;      // check box: the about box at start

// Story panel (134) and story text dialog (267).
inline constexpr unsigned kCtlStoryEdit = 1011;           // story panel's edit box
inline constexpr unsigned kCtlStoryTextEdit = 1078;       // story text dialog's edit field

// Scene properties dialog (237).
inline constexpr unsigned kCtlScenePropsProjection = 1000; // drop-down list: projection entries 63044 to 63048
inline constexpr unsigned kCtlScenePropsFrameCount = 1001; // edit: object-movie frame count
inline constexpr unsigned kCtlScenePropsFrameSpin = 1003;  // spin button of the frame count
inline constexpr unsigned kCtlScenePropsDerive = 1004;     // radio: derive the pan range from the picture (first of the group)
inline constexpr unsigned kCtlScenePropsHalf = 1012;       // radio: half range, 180 degrees
inline constexpr unsigned kCtlScenePropsFrameLabel = 1015; // frame group: label
inline constexpr unsigned kCtlScenePropsFrameLabel2 = 1016; // frame group: second label
inline constexpr unsigned kCtlScenePropsSlider = 1019;     // slider: custom pan range 5 to 360
inline constexpr unsigned kCtlScenePropsHeight = 1060;     // label: picture height
inline constexpr unsigned kCtlScenePropsWidth = 1061;      // label: picture width
inline constexpr unsigned kCtlScenePropsFull = 1062;       // radio: full range, 360 degrees
inline constexpr unsigned kCtlScenePropsCustom = 1063;     // radio: custom range
inline constexpr unsigned kCtlScenePropsPanRange = 1064;   // edit: custom pan range, 0.1 to 360
inline constexpr unsigned kCtlScenePropsCustomLabel = 1065; // custom group: label

// About dialog (1540).
inline constexpr unsigned kCtlAboutVersion = 1024;        // the version line
inline constexpr unsigned kCtlAboutLink = 1035;           // static text working as the web link

// Print dialogs (1538, 1539).
inline constexpr unsigned kCtlPrintModeStrips = 1042;     // radio: panorama in strips (mode 1)
inline constexpr unsigned kCtlPrintModeView = 1043;       // radio: current view (mode 0)
inline constexpr unsigned kCtlPrintStrips = 1048;         // edit: number of strips
inline constexpr unsigned kCtlPrintModePages = 1051;      // radio: panorama across pages (mode 2)

// Export check list (236).
inline constexpr unsigned kCtlExportList = 1055;          // check list of files
inline constexpr unsigned kCtlExportLabel = 1056;         // label left empty by the exports

// Main frame and view.
inline constexpr unsigned kCtlSceneList = 106;            // tool bar's scene list (drop-down list)
inline constexpr unsigned kCtlProgress = 1;               // progress bar in the status bar or the view
inline constexpr unsigned kCtlMessageStrip = 100;         // control bar's message strip

// ---- Status bar panes (their indicator strings share the ids) ----

inline constexpr unsigned kPaneMessage = 0;               // message pane
inline constexpr unsigned kPanePan = 109;                 // pan pane
inline constexpr unsigned kPaneTilt = 110;                // tilt pane
inline constexpr unsigned kPaneFov = 111;                 // field-of-view pane
inline constexpr unsigned kPaneFrameRate = 112;           // frame-rate pane

// ---- Strings ----

inline constexpr unsigned kStrDocumentTemplate = 128;     // document strings: title, "", name, filter name, extension, type id, type name ("\n"-separated)
inline constexpr unsigned kStrIndicatorPan = 109;         // pan pane's sizing text
inline constexpr unsigned kStrIndicatorTilt = 110;        // tilt pane's sizing text
inline constexpr unsigned kStrIndicatorFov = 111;         // field-of-view pane's sizing text
inline constexpr unsigned kStrIndicatorFrameRate = 112;   // frame-rate pane's sizing text
inline constexpr unsigned kStrAppTitle = 57344;           // the application's title
inline constexpr unsigned kStrIdleMessage = 57345;        // message pane's text at rest ("Ready")
inline constexpr unsigned kStrCannotOpen = 61449;         // a file that cannot be opened
inline constexpr unsigned kStrTurnImage = 61452;          // shown before turning a picture
inline constexpr unsigned kStrAppletMissing = 61455;      // the applet archive is missing
inline constexpr unsigned kStrPackageFailed = 61458;      // the package could not be written (followed by the path)
inline constexpr unsigned kStrPackageCaption = 61459;     // caption of the package export's result
inline constexpr unsigned kStrNoPrinter = 61461;          // no default printer
inline constexpr unsigned kStrWebPageCaption = 61468;     // caption of the web page export's result
inline constexpr unsigned kStrExportWritten = 40068;      // appended to the path of a written export
inline constexpr unsigned kStrPictureSize = 63000;        // format, one int: a picture width or height label
inline constexpr unsigned kStrOpenFilter = 63001;         // File Open filter, Qt form
inline constexpr unsigned kStrPageFailed = 63002;         // a web page without a readable world
inline constexpr unsigned kStrWorldFailed = 63003;        // a world file that fails to load
inline constexpr unsigned kStrWebPageFilter = 63004;      // save filter of the web page export
inline constexpr unsigned kStrPackageFilter = 63005;      // save filter of the package export
inline constexpr unsigned kStrExportOneScene = 63006;     // Yes/No: only the current scene is exported
inline constexpr unsigned kStrNotCylinder = 63008;        // the scene cannot be printed: not a cylinder
inline constexpr unsigned kStrHelpBoxText = 63009;        // format, one string: the control bar's help box
inline constexpr unsigned kStrHelpBoxCaption = 63010;     // caption of the control bar's help box
inline constexpr unsigned kStrCannotRead = 63011;         // format, one string: a file that cannot be read (the reason follows)
inline constexpr unsigned kStrNoOpener = 63012;           // format, one string: no desktop opener to open a target with
inline constexpr unsigned kStrToolTextFirst = 63016;      // control bar tool text of button 0; button i is 63016 + i
inline constexpr unsigned kStrToolTextCount = 7;          // tool texts 63016 to 63022
inline constexpr unsigned kStrButtonNameFirst = 63600;    // accessible name of control bar button 0; button i is 63600 + i
inline constexpr unsigned kStrVersionLine = 63025;        // format, one string: the about box's version line
inline constexpr unsigned kStrStatusPan = 63028;          // format, one double: pan pane
inline constexpr unsigned kStrStatusTilt = 63029;         // format, one double: tilt pane
inline constexpr unsigned kStrStatusFov = 63030;          // format, one double: field-of-view pane
inline constexpr unsigned kStrStatusFrameRate = 63031;    // format, one double: frame-rate pane
inline constexpr unsigned kStrVersionQuery = 63040;       // format, one string: version-resource query path
inline constexpr unsigned kStrProjectionFirst = 63044;    // scene properties list entry 0; entry i is 63044 + i
inline constexpr unsigned kStrProjectionCount = 5;        // list entries 63044 to 63048
inline constexpr unsigned kStrLinkSafety = 63100;         // format, one string: the question before opening an unsafe link (message index 0)
inline constexpr unsigned kStrLinkRefused = 63101;        // format, one string: a link target that is never opened (message index 2)
inline constexpr unsigned kStrProgressDecode = 63501;     // progress phase 0: reading a picture
inline constexpr unsigned kStrProgressConvert = 63502;    // progress phase 1: converting to 16 bits
inline constexpr unsigned kStrFolderFilter = 63506;       // filter of the folder browsing dialog
inline constexpr unsigned kStrNoFolderPictures = 63507;   // format, one string: "--slideshow" found no picture in that folder
inline constexpr unsigned kStrWebTourCaption = 63560;     // caption of the web tour export's result
inline constexpr unsigned kStrWebTourFailed = 63561;      // the web tour could not be written (followed by the reason)
inline constexpr unsigned kStrSaveTourFilter = 63570;     // save filter of Save Tour As
inline constexpr unsigned kStrSaveTourCaption = 63571;    // caption of Save Tour As's messages
inline constexpr unsigned kStrSaveTourPicture = 63572;    // format, one string: the chosen file is a scene's picture
inline constexpr unsigned kStrSaveTourFailed = 63573;     // the tour could not be saved (followed by the reason)

// ---- Bitmaps ----

inline constexpr unsigned kBmpControlBar = 103;           // control bar buttons (20 x 300, 8 bits): the program's own, not the library's
inline constexpr unsigned kBmpToolBar = 128;              // tool-bar pictures, one per button, side by side
inline constexpr unsigned kBmpEmptyView = 178;            // the view without a scene: product name and how to open a file
inline constexpr unsigned kBmpHotspotSprites = 201;       // hotspot sprite strip, 24 x 72 at 24 bits, three frames

} // namespace vorlinde::res
