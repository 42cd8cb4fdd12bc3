Object.defineProperty(window, '__ZORVA_METADATA__', {
  value: {
    __windows: @WINDOW_LABELS@.map(function (label) { return { label: label } }),
    __currentWindow: { label: @WINDOW_LABEL@ }
  }
})
