// The page's words in French (the program's language) and English. Every
// text reaches the page through textContent: none is read as mark-up.
const kWords = {
  fr: {
    title: "Studio karaoke", open: "Ouvrir un média", play: "Lecture / pause", speed: "Vitesse",
    tap: "Taper (tenir)", undo: "Annuler", export: "Exporter", help: "Aide", close: "Fermer", zoomIn: "Zoom +", zoomOut: "Zoom −",
    drop: "Choisissez ou déposez ici votre vidéo ou votre audio (le fichier reste sur votre ordinateur).",
    helpTitle: "Touches",
    helpMouse: "Souris : un clic sur la bande va à ce moment ; un clic sur une case la choisit ; " +
      "tirer un bord d'une case change son début ou sa fin, tirer la case la déplace ; " +
      "la molette fait défiler, Ctrl + molette zoome.",
    keyPlay: "lecture / pause", keyTap: "tenir pendant la syllabe choisie : appuyer = début, relâcher = fin, puis la suivante",
    keySelect: "syllabe précédente / suivante", keyLine: "ligne précédente / suivante",
    keySeek: "reculer / avancer de 2 s", keyGo: "aller au début de la syllabe choisie",
    keyNudge: "déplacer de 10 ms", keyNudgeFrame: "déplacer d'une image",
    keyPart: "ce que l'on déplace : la case, son début, sa fin", keySpeed: "vitesse 1× / 0,75× / 0,5×",
    keyUndo: "annuler la dernière frappe ou correction", keyZoom: "zoomer / dézoomer",
    keyOpen: "ouvrir un média", keyExport: "exporter NOM.labels.txt", keyHelp: "cette aide",
    keyLang: "English", partBox: "case", partStart: "début", partEnd: "fin", nudgeWhat: "Ctrl+←/→ : ",
    syllable: "syllabe", of: "sur", untimed: "sans temps", lineEnd: "⏎ fin de ligne",
    noMedia: "Aucun média : choisissez un fichier pour entendre la chanson.",
    loading: "Lecture du fichier…",
    cannotPlay: "Ce navigateur ne sait pas lire « %s ». Le minutage est gardé ; essayez un autre fichier (MP4, WebM, MP3, OGG, WAV).",
    cannotDecode: "Pas de forme d'onde pour « %s » (le son n'a pas pu être décodé). Le minutage est gardé.",
    noTiming: "Cette chanson n'a pas encore de minutage : ouvrez le média, choisissez la première syllabe, lancez la lecture et tenez K pendant chaque syllabe.",
    restored: "Travail repris depuis le stockage du navigateur (%s syllabes minutées).",
    exported: "Exporté : %s. Mettez-le dans entree/ à côté de NOM.txt.",
    notExported: "Du travail n'a pas été exporté.",
    coreError: "Le karaoké ne peut pas être montré : %s",
    coreError1: "la couleur « %s » n'est pas dans color.ini",
    coreError2: "il manque des temps pour les lignes du texte",
    coreError3: "un temps dépasse ce que le programme sait compter",
    coreError4: "la chanson de cette page est illisible",
    storageFull: "Le stockage du navigateur est plein : exportez votre travail.",
    fps: "i/s",
    kinds: ["ligne montrée", "syllabe chantée", "pause", "vide", "intro"],
  },
  en: {
    title: "Karaoke studio", open: "Open media", play: "Play / pause", speed: "Speed",
    tap: "Tap (hold)", undo: "Undo", export: "Export", help: "Help", close: "Close", zoomIn: "Zoom +", zoomOut: "Zoom −",
    drop: "Pick or drop your video or audio here (the file stays on your computer).",
    helpTitle: "Keys",
    helpMouse: "Mouse: a click on the strip seeks there; a click on a box selects it; " +
      "dragging a box's edge changes its start or end, dragging the box moves it; " +
      "the wheel scrolls, Ctrl + wheel zooms.",
    keyPlay: "play / pause", keyTap: "hold while the selected syllable is sung: press = start, release = end, then the next",
    keySelect: "previous / next syllable", keyLine: "previous / next line",
    keySeek: "back / forward 2 s", keyGo: "go to the selected syllable's start",
    keyNudge: "move by 10 ms", keyNudgeFrame: "move by one frame",
    keyPart: "what moves: the box, its start, its end", keySpeed: "speed 1× / 0.75× / 0.5×",
    keyUndo: "undo the last tap or fix", keyZoom: "zoom in / out",
    keyOpen: "open media", keyExport: "export NAME.labels.txt", keyHelp: "this help",
    keyLang: "Français", partBox: "box", partStart: "start", partEnd: "end", nudgeWhat: "Ctrl+←/→: ",
    syllable: "syllable", of: "of", untimed: "untimed", lineEnd: "⏎ end of line",
    noMedia: "No media: pick a file to hear the song.",
    loading: "Reading the file…",
    cannotPlay: "This browser cannot play “%s”. The timing is kept; try another file (MP4, WebM, MP3, OGG, WAV).",
    cannotDecode: "No waveform for “%s” (its sound could not be decoded). The timing is kept.",
    noTiming: "This song has no timing yet: open the media, select the first syllable, play and hold K during each syllable.",
    restored: "Work restored from the browser's storage (%s syllables timed).",
    exported: "Exported: %s. Put it in entree/ beside NAME.txt.",
    notExported: "Some work has not been exported.",
    coreError: "The karaoke cannot be shown: %s",
    coreError1: "the colour “%s” is not in color.ini",
    coreError2: "some lines of the text have no times",
    coreError3: "a time goes beyond what the program can count",
    coreError4: "this page's song cannot be read",
    storageFull: "The browser's storage is full: export your work.",
    fps: "fps",
    kinds: ["line shown", "syllable sung", "pause", "empty", "intro"],
  },
};

// The keys of the help panel: what to press, and the word that says what it does.
const kHelpKeys = [
  ["Espace / Space", "keyPlay"], ["K", "keyTap"], ["← →", "keySelect"], ["↑ ↓", "keyLine"],
  ["Shift+← →", "keySeek"], ["Entrée / Enter", "keyGo"], ["Ctrl+← →", "keyNudge"],
  ["Ctrl+Shift+← →", "keyNudgeFrame"], ["E", "keyPart"], ["S", "keySpeed"],
  ["Z, Ctrl+Z, ⌫", "keyUndo"], ["+ −", "keyZoom"], ["O", "keyOpen"], ["X, Ctrl+S", "keyExport"],
  ["H, ?", "keyHelp"], ["L", "keyLang"],
];

function Word(key, ...args) {
  let text = kWords[state.lang][key] ?? key;
  for (const arg of args) text = text.replace("%s", String(arg));
  return text;
}

function ApplyLanguage() {
  document.documentElement.lang = state.lang;
  for (const element of document.querySelectorAll("[data-i18n]")) {
    element.textContent = Word(element.dataset.i18n);
  }
  for (const element of document.querySelectorAll("[data-key]")) {
    const label = Word(element.dataset.i18n || element.dataset.tip || "keyLang");
    element.title = label + " (" + element.dataset.key + ")";
  }
  document.getElementById("b-lang").textContent = Word("keyLang");
  const table = document.getElementById("help-keys");
  table.replaceChildren();
  for (const [keys, word] of kHelpKeys) {
    const row = table.insertRow();
    row.insertCell().textContent = keys;
    row.insertCell().textContent = Word(word);
  }
  const legend = document.getElementById("legend");
  legend.replaceChildren();
  kWords[state.lang].kinds.forEach((name, kind) => {
    const swatch = document.createElement("i");
    swatch.style.background = kKindColours[kind];
    legend.append(swatch, document.createTextNode(name));
  });
  ShowMessage(state.message.key, state.message.args, state.message.error);
}

function ShowMessage(key, args = [], error = false) {
  state.message = { key, args, error };
  const element = document.getElementById("message");
  element.textContent = key ? Word(key, ...args) : "";
  element.classList.toggle("error", error);
}
