// The ZOOMLING_* variables reach the program as they do natively: Node's environment is its own.
Module["preRun"] = [
  function () {
    Object.assign(ENV, process.env);
  },
];
